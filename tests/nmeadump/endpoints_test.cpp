#include "endpoints.h"

#include <gtest/gtest.h>

#include <string>

namespace tideload::nmeadump {
namespace {

TEST(EndpointsTest, HostPort) {
    struct Case {
        const char* legend;
        const char* text;
        const char* host;  // nullptr: refused
        int port;
        const char* problem;  // part of the refusal
    };
    const Case cases[] = {
        {"name", "ais.example.net:10110", "ais.example.net", 10110, ""},
        {"IPv4", "127.0.0.1:1", "127.0.0.1", 1, ""},
        {"IPv6 in brackets", "[::1]:65535", "::1", 65535, ""},
        {"no port", "127.0.0.1", nullptr, 0, "no port"},
        {"empty port", "127.0.0.1:", nullptr, 0, "port \"\""},
        {"port 0", "host:0", nullptr, 0, "port \"0\""},
        {"port too big", "host:65536", nullptr, 0, "port \"65536\""},
        {"port with letters", "host:10110x", nullptr, 0, "port \"10110x\""},
        {"empty host", ":10110", nullptr, 0, "host is empty"},
        {"IPv6 without brackets", "::1:10110", nullptr, 0, "[ADDRESS]"},
        {"unclosed bracket", "[::1:10110", nullptr, 0, "no closing ]"},
        {"text after the bracket", "[::1]x:10110", nullptr, 0, "after the host's ]"},
    };
    for (const Case& c : cases) {
        std::string problem;
        const HostPort parsed = ParseHostPort(c.text, problem);
        if (c.host == nullptr) {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.legend << ": " << problem;
            continue;
        }
        EXPECT_EQ(problem, "") << c.legend;
        EXPECT_EQ(parsed.host, c.host) << c.legend;
        EXPECT_EQ(parsed.port, c.port) << c.legend;
    }
}

TEST(EndpointsTest, ListenPort) {
    std::string problem;
    EXPECT_EQ(ParseListenPort("0", problem), 0);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(ParseListenPort("10110", problem), 10110);
    EXPECT_EQ(problem, "");
    for (const char* wrong : {"", "-1", "65536", "10110/udp", "udp"}) {
        ParseListenPort(wrong, problem);
        EXPECT_NE(problem.find("is not a number from 0 to 65535"), std::string::npos) << wrong;
    }
}

TEST(EndpointsTest, MqttUrl) {
    struct Case {
        const char* legend;
        const char* text;
        const char* host;  // nullptr: refused
        int port;
        const char* topic;
        const char* problem;  // part of the refusal
    };
    const Case cases[] = {
        {"port and topic", "mqtt://127.0.0.1:1884/ais/test", "127.0.0.1", 1884, "ais/test", ""},
        {"default port", "mqtt://broker/ais", "broker", 1883, "ais", ""},
        {"IPv6 broker", "mqtt://[::1]:1883/a/b/c", "::1", 1883, "a/b/c", ""},
        {"other scheme", "http://broker/ais", nullptr, 0, "", "scheme \"http\" is not mqtt"},
        {"no scheme", "broker/ais", nullptr, 0, "", "no scheme"},
        {"TLS scheme", "mqtts://broker/ais", nullptr, 0, "", "scheme \"mqtts\""},
        {"no topic", "mqtt://broker", nullptr, 0, "", "topic is empty"},
        {"empty topic", "mqtt://broker:1883/", nullptr, 0, "", "topic is empty"},
        {"wildcard +", "mqtt://broker/ais/+", nullptr, 0, "", "wildcard"},
        {"wildcard #", "mqtt://broker/#", nullptr, 0, "", "wildcard"},
        {"bad port", "mqtt://broker:99999/ais", nullptr, 0, "", "port \"99999\""},
        {"empty host", "mqtt://:1883/ais", nullptr, 0, "", "host is empty"},
        {"user", "mqtt://me:secret@broker/ais", nullptr, 0, "", "USER@"},
    };
    for (const Case& c : cases) {
        std::string problem;
        const MqttUrl parsed = ParseMqttUrl(c.text, problem);
        if (c.host == nullptr) {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.legend << ": " << problem;
            continue;
        }
        EXPECT_EQ(problem, "") << c.legend;
        EXPECT_EQ(parsed.broker.host, c.host) << c.legend;
        EXPECT_EQ(parsed.broker.port, c.port) << c.legend;
        EXPECT_EQ(parsed.topic, c.topic) << c.legend;
    }
}

}  // namespace
}  // namespace tideload::nmeadump
