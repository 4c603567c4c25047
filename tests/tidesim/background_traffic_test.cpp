#include "tidesim/background_traffic.h"

#include <gtest/gtest.h>

#include <string>

#include "sim_test_support.h"
#include "tidesim/sentence_text.h"

namespace tideload::sim {
namespace {

// Reads the fields of a message 1 back from an armoured payload, as a
// receiver does.
struct Decoded {
    std::uint32_t type;
    std::uint32_t mmsi;
    std::int32_t longitude;
    std::int32_t latitude;
    std::uint32_t speed;
    std::uint32_t course;
    std::uint32_t heading;
};

std::uint32_t Bits(const std::string& payload, int start, int width) {
    std::uint32_t value = 0;
    for (int bit = start; bit < start + width; ++bit) {
        int sixbit = payload[static_cast<std::size_t>(bit / 6)] - 48;
        if (sixbit > 40) {
            sixbit -= 8;
        }
        value = value << 1 | static_cast<std::uint32_t>(sixbit >> (5 - bit % 6) & 1);
    }
    return value;
}

std::int32_t SignedBits(const std::string& payload, int start, int width) {
    const std::uint32_t value = Bits(payload, start, width);
    const std::uint32_t sign = 1u << (width - 1);
    return static_cast<std::int32_t>(value ^ sign) - static_cast<std::int32_t>(sign);
}

Decoded DecodePayload(const std::string& sentence) {
    const SentenceFields fields = SplitSentence(sentence);
    const std::string payload(fields.field[5]);
    EXPECT_EQ(payload.size(), 28u);
    return {Bits(payload, 0, 6),         Bits(payload, 8, 30),  SignedBits(payload, 61, 28),
            SignedBits(payload, 89, 27), Bits(payload, 50, 10), Bits(payload, 116, 12),
            Bits(payload, 128, 9)};
}

std::string Trimmed(const std::string& line) {
    return line.substr(0, line.size() - 2);
}

TEST(BackgroundTrafficTest, PositionReportCarriesTheValuesBack) {
    struct Case {
        const char* legend;
        PositionReport report;
        bool own;
    };
    const Case cases[] = {
        {"own ship north east", {211000001, 53.5461, 9.9666, 0.0, 0.0, 511, 17}, true},
        {"target south west", {244000100, -33.8568, -151.2153, 12.3, 45.0, 45, 3}, false},
    };
    for (const Case& c : cases) {
        char out[100];
        const std::string sentence(out, FormatPositionReport(c.report, c.own, out, sizeof out));
        EXPECT_EQ(sentence.substr(0, 7), c.own ? "!AIVDO," : "!AIVDM,") << c.legend;
        EXPECT_TRUE(ChecksumValid(Trimmed(sentence))) << c.legend << ": " << sentence;
        const Decoded decoded = DecodePayload(Trimmed(sentence));
        EXPECT_EQ(decoded.type, 1u);
        EXPECT_EQ(decoded.mmsi, c.report.mmsi) << c.legend;
        EXPECT_NEAR(decoded.latitude / 600000.0, c.report.latitude, 1e-6) << c.legend;
        EXPECT_NEAR(decoded.longitude / 600000.0, c.report.longitude, 1e-6) << c.legend;
        EXPECT_EQ(decoded.speed, static_cast<std::uint32_t>(c.report.speed_knots * 10 + 0.5));
        EXPECT_EQ(decoded.course, static_cast<std::uint32_t>(c.report.course_degrees * 10));
        EXPECT_EQ(decoded.heading, static_cast<std::uint32_t>(c.report.heading));
    }
}

TEST(BackgroundTrafficTest, RmcGivesTimeDateAndPosition) {
    char out[100];
    // 2026-12-15 02:59:17 UTC
    const std::string sentence(out, FormatRmc(1797303557, -53.5461, -9.9666, out, sizeof out));
    EXPECT_EQ(sentence,
              test::Closed("$GPRMC,025917.00,A,5332.7660,S,00957.9960,W,0.0,0.0,151226,,,A"));
}

TEST(BackgroundTrafficTest, OneIntervalHasRmcOwnShipAndTargets) {
    TrafficConfig config;
    config.targets = 3;
    ByteQueue out;
    AppendTraffic(config, 1797303557, out);
    const auto lines = testing::SplitLines(out.Front());
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].substr(0, 7), "$GPRMC,");
    EXPECT_EQ(DecodePayload(Trimmed(lines[1])).mmsi, config.own_mmsi);
    for (std::size_t i = 2; i < 5; ++i) {
        EXPECT_EQ(lines[i].substr(0, 7), "!AIVDM,");
        EXPECT_EQ(DecodePayload(Trimmed(lines[i])).mmsi, 244000100u + (i - 2));
    }
    for (const std::string& line : lines) {
        EXPECT_LE(line.size(), 82u) << line;
        EXPECT_TRUE(ChecksumValid(Trimmed(line))) << line;
    }
}

TEST(BackgroundTrafficTest, NoiseIsOneRawLineAndOneOverLongSentence) {
    std::mt19937 random(7);
    ByteQueue out;
    AppendNoise(random, out);
    const auto lines = testing::SplitLines(out.Front());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].find('\r'), lines[0].size() - 2) << "no CR before the line end";
    EXPECT_GT(lines[1].size(), 84u);
    EXPECT_TRUE(ChecksumValid(Trimmed(lines[1])));
}

TEST(BackgroundTrafficTest, RefusesUnusableSettings) {
    struct Case {
        const char* legend;
        void (*change)(TrafficConfig&);
    };
    const Case cases[] = {
        {"negative interval", [](TrafficConfig& c) { c.interval_ms = -1; }},
        {"MMSI of ten digits", [](TrafficConfig& c) { c.own_mmsi = 1000000000; }},
        {"latitude 91", [](TrafficConfig& c) { c.latitude = 91; }},
        {"longitude -181", [](TrafficConfig& c) { c.longitude = -181; }},
        {"51 targets", [](TrafficConfig& c) { c.targets = 51; }},
    };
    EXPECT_EQ(CheckTraffic(TrafficConfig{}), "");
    for (const Case& c : cases) {
        TrafficConfig config;
        c.change(config);
        EXPECT_NE(CheckTraffic(config), "") << c.legend;
    }
}

}  // namespace
}  // namespace tideload::sim
