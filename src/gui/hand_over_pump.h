#pragma once

namespace tideload {

// Lets port threads hand their events to the Qt loop: a worker's Synchronize
// posts a queued call to the application object, and the loop (or a modal
// box's nested loop) runs CheckSynchronize. Create it after the
// QApplication and end it only after every port thread has stopped.
class HandOverPump {
  public:
    HandOverPump();
    ~HandOverPump();
    HandOverPump(const HandOverPump&) = delete;
    HandOverPump& operator=(const HandOverPump&) = delete;
};

}  // namespace tideload
