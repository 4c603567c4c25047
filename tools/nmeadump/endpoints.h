#pragma once

// The addresses of the live sources and of the broker as the command line
// gives them. A text that does not parse gives the part that is wrong, for
// the usage error.

#include <cstdint>
#include <string>
#include <string_view>

namespace tideload::nmeadump {

struct HostPort {
    std::string host;  // a name, an IPv4 address or an IPv6 address without brackets
    std::uint16_t port = 0;
};

struct MqttUrl {
    HostPort broker;
    std::string topic;
};

// The MQTT port a URL without one means.
inline constexpr std::uint16_t kMqttPort = 1883;

// "HOST:PORT" or "[IPV6]:PORT", port 1 to 65535. Empty `problem` when it
// parsed.
HostPort ParseHostPort(std::string_view text, std::string& problem);

// A port number 0 to 65535 (0: any free port); empty `problem` when it parsed.
std::uint16_t ParseListenPort(std::string_view text, std::string& problem);

// "mqtt://HOST[:PORT]/TOPIC": a topic to publish to, so without the
// wildcards + and #. Empty `problem` when it parsed.
MqttUrl ParseMqttUrl(std::string_view text, std::string& problem);

}  // namespace tideload::nmeadump
