#include "live_sources.h"

// The Windows build reads a serial port only: its sockets and a broker
// client library would need a backend of their own.

namespace tideload::nmeadump {

std::unique_ptr<LineSource> MakeTcpSource(const HostPort&, LineReceiver&, std::string& refusal) {
    refusal = "--tcp is not available in the Windows build";
    return nullptr;
}

std::unique_ptr<LineSource> MakeUdpSource(std::uint16_t, LineReceiver&, std::string& refusal) {
    refusal = "--udp is not available in the Windows build";
    return nullptr;
}

std::unique_ptr<ObjectSink> MakeMqttSink(const MqttUrl&, std::string& refusal) {
    refusal = "--mqtt is not available in the Windows build";
    return nullptr;
}

}  // namespace tideload::nmeadump
