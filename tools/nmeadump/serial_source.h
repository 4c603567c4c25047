#pragma once

// Lines from a serial port, through the serial component the wizard uses:
// the same exclusive opening, UUCP lock file and raw settings, and its event
// thread, whose events the live loop runs in the main thread.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "line_source.h"
#include "line_splitter.h"
#include "serial/comm.h"

namespace tideload::nmeadump {

// The component's rate for a rate in bits per second; nothing for a rate it
// does not offer.
std::optional<TBaudRate> BaudRateOf(unsigned bitsPerSecond);

// The rates the component offers, "110, 300, ..., 256000", for the usage error.
std::string OfferedBaudRates();

class SerialSource : public LineSource {
  public:
    SerialSource(std::string portName, TBaudRate rate, LineReceiver& receiver);

    bool Start() override;
    bool Failed() const override { return lost_; }
    void Stop() override;
    const std::string& Name() const override { return name_; }

  private:
    void Received(std::uint32_t count);
    void LineError(int errors);

    std::string portName_;
    TBaudRate rate_;
    std::string name_;
    LineSplitter splitter_;
    TComm comm_;
    bool lost_ = false;
    std::array<char, 4096> room_{};
};

}  // namespace tideload::nmeadump
