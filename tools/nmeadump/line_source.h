#pragma once

// A live source of lines: a serial port, a TCP feed or UDP datagrams. It
// hands what it reads to a LineSplitter and tells the state of its line on
// standard error.

#include <string>

#include "loop_client.h"

namespace tideload::nmeadump {

class LineSource : public LoopClient {
  public:
    // Opens the port, binds the socket or begins to connect. False after it
    // told why on standard error: the run ends with exit 1.
    virtual bool Start() = 0;
    // The source can give no more lines (the serial line was lost); it told
    // why on standard error.
    virtual bool Failed() const { return false; }
    // The end of the run: stops reading; a line still open is complete.
    virtual void Stop() = 0;
    // What the source is, for messages: "tcp HOST:PORT", "port /dev/ttyUSB0".
    virtual const std::string& Name() const = 0;
};

}  // namespace tideload::nmeadump
