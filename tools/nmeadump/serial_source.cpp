#include "serial_source.h"

#include <algorithm>
#include <cstdio>

namespace tideload::nmeadump {
namespace {

constexpr TBaudRate kRates[] = {
    TBaudRate::br110,    TBaudRate::br300,    TBaudRate::br600,    TBaudRate::br1200,
    TBaudRate::br2400,   TBaudRate::br4800,   TBaudRate::br9600,   TBaudRate::br14400,
    TBaudRate::br19200,  TBaudRate::br38400,  TBaudRate::br56000,  TBaudRate::br57600,
    TBaudRate::br115200, TBaudRate::br128000, TBaudRate::br256000,
};

}  // namespace

std::optional<TBaudRate> BaudRateOf(unsigned bitsPerSecond) {
    for (const TBaudRate rate : kRates) {
        if (BaudRateValue(rate) == bitsPerSecond) {
            return rate;
        }
    }
    return std::nullopt;
}

std::string OfferedBaudRates() {
    std::string text;
    for (const TBaudRate rate : kRates) {
        text += (text.empty() ? "" : ", ") + std::to_string(BaudRateValue(rate));
    }
    return text;
}

SerialSource::SerialSource(std::string portName, TBaudRate rate, LineReceiver& receiver)
    : portName_(std::move(portName)),
      rate_(rate),
      name_("port " + DevicePath(portName_)),
      splitter_(receiver) {
    comm_.OnRxChar = [this](TObject*, std::uint32_t count) { Received(count); };
    comm_.OnError = [this](TObject*, int errors) { LineError(errors); };
}

bool SerialSource::Start() {
    comm_.SetDeviceName(portName_);
    comm_.SetBaudRate(rate_);
    try {
        comm_.Open();
    } catch (const Exception& error) {
        std::fprintf(stderr, "nmeadump: %s: %s\n", name_.c_str(), error.what());
        return false;
    }
    if (!comm_.Connected()) {
        std::fprintf(stderr, "nmeadump: %s: %s\n", name_.c_str(),
                     comm_.LastPortError().Describe().c_str());
        return false;
    }
    std::fprintf(stderr, "nmeadump: %s: open at %u baud\n", name_.c_str(), BaudRateValue(rate_));
    return true;
}

void SerialSource::Stop() {
    // Closed first: an event still on its way calls no handler then.
    comm_.Close();
    splitter_.Finish();
}

void SerialSource::Received(std::uint32_t count) {
    while (count > 0) {
        const auto wanted = static_cast<std::int32_t>(std::min<std::size_t>(count, room_.size()));
        const std::int32_t got = comm_.Read(room_.data(), wanted);
        if (got <= 0) {
            return;
        }
        splitter_.Feed({room_.data(), static_cast<std::size_t>(got)});
        count -= static_cast<std::uint32_t>(got);
    }
}

void SerialSource::LineError(int errors) {
    if ((errors & CE_IOE) == 0) {
        // Framing, parity or overrun: bytes were damaged or lost, the line
        // goes on; the damaged sentence fails its check sum.
        std::fprintf(stderr, "nmeadump: %s: line errors 0x%04X\n", name_.c_str(),
                     static_cast<unsigned>(errors));
        return;
    }
    if (!lost_) {
        lost_ = true;
        std::fprintf(stderr,
                     "nmeadump: %s: line lost (the device went away or its far end "
                     "closed)\n",
                     name_.c_str());
    }
}

}  // namespace tideload::nmeadump
