#include "endpoints.h"

#include <charconv>

namespace tideload::nmeadump {
namespace {

constexpr std::string_view kMqttScheme = "mqtt://";

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// A decimal number from `lowest` to 65535, all of text.
bool PortNumber(std::string_view text, unsigned lowest, std::uint16_t& port) {
    unsigned value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc{} || stop != end || value < lowest || value > 65535) {
        return false;
    }
    port = static_cast<std::uint16_t>(value);
    return true;
}

// Splits "HOST[:PORT]" or "[IPV6][:PORT]"; `port` is empty when absent and
// `hasPort` tells whether a colon came.
bool SplitAuthority(std::string_view text, std::string_view& host, std::string_view& port,
                    bool& hasPort, std::string& problem) {
    std::string_view rest;
    if (text.starts_with('[')) {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos) {
            problem = "host " + Quoted(text) + " has no closing ]";
            return false;
        }
        host = text.substr(1, close - 1);
        rest = text.substr(close + 1);
        if (!rest.empty() && !rest.starts_with(':')) {
            problem = "text " + Quoted(rest) + " after the host's ]";
            return false;
        }
    } else {
        const std::size_t colon = text.find(':');
        host = text.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view{} : text.substr(colon);
        if (rest.find(':', 1) != std::string_view::npos) {
            problem = "host " + Quoted(text) + " holds colons: write an IPv6 address as [ADDRESS]";
            return false;
        }
    }
    if (host.empty()) {
        problem = "the host is empty";
        return false;
    }
    hasPort = rest.starts_with(':');
    port = hasPort ? rest.substr(1) : std::string_view{};
    return true;
}

bool CheckedPort(std::string_view text, std::uint16_t& port, std::string& problem) {
    if (!PortNumber(text, 1, port)) {
        problem = "port " + Quoted(text) + " is not a number from 1 to 65535";
        return false;
    }
    return true;
}

}  // namespace

HostPort ParseHostPort(std::string_view text, std::string& problem) {
    problem.clear();
    HostPort result;
    std::string_view host;
    std::string_view port;
    bool hasPort = false;
    if (!SplitAuthority(text, host, port, hasPort, problem)) {
        return {};
    }
    if (!hasPort) {
        problem = Quoted(text) + " has no port: expected HOST:PORT";
        return {};
    }
    if (!CheckedPort(port, result.port, problem)) {
        return {};
    }
    result.host = host;
    return result;
}

std::uint16_t ParseListenPort(std::string_view text, std::string& problem) {
    problem.clear();
    std::uint16_t port = 0;
    if (!PortNumber(text, 0, port)) {
        problem = "port " + Quoted(text) + " is not a number from 0 to 65535";
    }
    return port;
}

MqttUrl ParseMqttUrl(std::string_view text, std::string& problem) {
    problem.clear();
    if (!text.starts_with(kMqttScheme)) {
        const std::size_t colon = text.find("://");
        problem = colon == std::string_view::npos
                      ? "no scheme: expected mqtt://HOST[:PORT]/TOPIC"
                      : "scheme " + Quoted(text.substr(0, colon)) + " is not mqtt";
        return {};
    }
    const std::string_view afterScheme = text.substr(kMqttScheme.size());
    const std::size_t slash = afterScheme.find('/');
    const std::string_view authority = afterScheme.substr(0, slash);
    if (authority.find('@') != std::string_view::npos) {
        problem = "user names and passwords (USER@) are not supported";
        return {};
    }
    MqttUrl result;
    std::string_view host;
    std::string_view port;
    bool hasPort = false;
    if (!SplitAuthority(authority, host, port, hasPort, problem)) {
        return {};
    }
    result.broker.port = kMqttPort;
    if (hasPort && !CheckedPort(port, result.broker.port, problem)) {
        return {};
    }
    const std::string_view topic =
        slash == std::string_view::npos ? std::string_view{} : afterScheme.substr(slash + 1);
    if (topic.empty()) {
        problem = "the topic is empty: expected mqtt://HOST[:PORT]/TOPIC";
        return {};
    }
    if (topic.find_first_of(std::string_view("+#\0", 3)) != std::string_view::npos) {
        problem = "topic " + Quoted(topic) + " holds a wildcard (+ or #) or NUL";
        return {};
    }
    result.broker.host = host;
    result.topic = topic;
    return result;
}

}  // namespace tideload::nmeadump
