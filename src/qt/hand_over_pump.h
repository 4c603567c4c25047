#pragma once

#include "vcl/application.h"

namespace tideload {

// Lets port threads hand their events to the Qt loop: a worker's Synchronize
// posts a queued call to the application object, and the loop (or a modal
// box's nested loop) runs CheckSynchronize. An exception from a handed-over
// call (a reception handler that fails) is shown by `application`, as on the
// timer and button paths, and the loop goes on. Create it after the
// QApplication and end it only after every port thread has stopped.
class HandOverPump {
  public:
    explicit HandOverPump(TApplication& application);
    ~HandOverPump();
    HandOverPump(const HandOverPump&) = delete;
    HandOverPump& operator=(const HandOverPump&) = delete;
};

}  // namespace tideload
