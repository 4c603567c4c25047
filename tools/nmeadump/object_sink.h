#pragma once

// Where the live run's JSON objects go: standard output, or a broker.

#include <string_view>

#include "loop_client.h"

namespace tideload::nmeadump {

class ObjectSink : public LoopClient {
  public:
    // One object, without its line end.
    virtual void Put(std::string_view object) = 0;
    // Hands on what Put took so far; false when the output failed (told on
    // standard error): the run ends with exit 1.
    virtual bool Flush() = 0;
    // The run's lines are all put: from now on the loop serves the sink only
    // until Ended().
    virtual void BeginEnd() {}
    virtual bool Ended() const { return true; }
    // Ends the output once Ended(); true when everything put reached its
    // destination, else it told what was lost on standard error.
    virtual bool Close() = 0;
};

}  // namespace tideload::nmeadump
