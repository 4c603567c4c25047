#include "json/json_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>

#include "json_text.h"

namespace tideload::nmeadump {
namespace {

// The document library the tool used to build its output with, writing a
// value as the tool did: the writer must give the same bytes.
std::string AsTheDocumentWrote(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

TEST(JsonWriterTest, TextsEscapeAsTheToolsOutputAlwaysHas) {
    struct Case {
        const char* legend;
        std::string text;
        const char* expected;
    };
    const Case cases[] = {
        {"plain", "!AIVDM,1,1,,A,13u?etPv2;0n:dDPwUM1U1Cb069D,0*24",
         R"("!AIVDM,1,1,,A,13u?etPv2;0n:dDPwUM1U1Cb069D,0*24")"},
        {"empty", "", R"("")"},
        {"quotation mark and backslash", "a\"b\\c", R"("a\"b\\c")"},
        {"short escapes", "\b\t\n\f\r", R"("\b\t\n\f\r")"},
        {"other control characters", std::string("\x01\x1f", 2) + std::string(1, '\0'),
         R"("\u0001\u001f\u0000")"},
        {"delete is not escaped", "\x7f", "\"\x7f\""},
        {"two-byte UTF-8", "caf\xc3\xa9", "\"caf\xc3\xa9\""},
        {"three- and four-byte UTF-8", "\xe2\x82\xac\xf0\x9f\x98\x80",
         "\"\xe2\x82\xac\xf0\x9f\x98\x80\""},
        {"a Latin-1 byte", "caf\xe9!", "\"caf\xef\xbf\xbd!\""},
        {"Latin-1 bytes in a row", "\xe9\xe8", "\"\xef\xbf\xbd\xef\xbf\xbd\""},
        {"a continuation byte alone", "\x80", "\"\xef\xbf\xbd\""},
        {"a cut sequence at the end", "x\xe2\x82", "\"x\xef\xbf\xbd\""},
        {"a cut sequence before ASCII",
         "\xe2\x82"
         "A",
         "\"\xef\xbf\xbd"
         "A\""},
        {"a cut sequence before a whole one", "\xe2\x82\xe2\x82\xac",
         "\"\xef\xbf\xbd\xe2\x82\xac\""},
        {"an overlong form", "\xc0\xaf", "\"\xef\xbf\xbd\xef\xbf\xbd\""},
        {"an overlong three-byte form", "\xe0\x80\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
        {"a surrogate", "\xed\xa0\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
        {"above U+10FFFF", "\xf4\x90\x80\x80",
         "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
        {"the last code point", "\xf4\x8f\xbf\xbf", "\"\xf4\x8f\xbf\xbf\""},
        {"bytes that never occur", "\xfe\xff", "\"\xef\xbf\xbd\xef\xbf\xbd\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Written([&](JsonWriter& out) { out.String(c.text); }), c.expected) << c.legend;
        EXPECT_EQ(AsTheDocumentWrote(c.text), c.expected) << c.legend;
    }
}

TEST(JsonWriterTest, FloatsInTheirShortestExactDigits) {
    struct Case {
        const char* legend;
        float value;
        const char* expected;
    };
    const Case cases[] = {
        {"a fraction", 0.1F, "0.1"},
        {"a whole number", 181.0F, "181.0"},
        {"negative", -100000.0F, "-100000.0"},
        {"a position", 54.325F, "54.325"},
        {"zero", 0.0F, "0.0"},
        {"negative zero", -0.0F, "-0.0"},
        {"tiny: exponent form below 1e-4", 4.5e-05F, "4.5e-05"},
        {"smallest plain", 1e-4F, "0.0001"},
        {"largest plain", 1e14F, "100000000000000.0"},
        {"large: exponent form from 1e15", 1e15F, "1e+15"},
        {"largest float", std::numeric_limits<float>::max(), "3.4028235e+38"},
        {"smallest normal float", std::numeric_limits<float>::min(), "1.1754944e-38"},
        {"smallest float", std::numeric_limits<float>::denorm_min(), "1e-45"},
        // Shortest for the float, not for the double it widens to.
        {"a longitude the double's digits would give in 17", 113.81006F, "113.81006"},
        {"a speed", 13.9F, "13.9"},
        {"exponent of two digits", 1.5e-10F, "1.5e-10"},
        {"negative in exponent form", -2.5e20F, "-2.5e+20"},
        {"not a number", std::numeric_limits<float>::quiet_NaN(), "null"},
        {"infinite", -std::numeric_limits<float>::infinity(), "null"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Written([&](JsonWriter& out) { out.Float(c.value); }), c.expected) << c.legend;
    }
}

TEST(JsonWriterTest, DecimalsKeepEveryPlace) {
    struct Case {
        const char* legend;
        std::int64_t scaled;
        int places;
        const char* expected;
    };
    const Case cases[] = {
        {"Unix milliseconds as seconds", 1'700'000'000'123, 3, "1700000000.123"},
        {"trailing zeros kept", 1'700'000'000'000, 3, "1700000000.000"},
        {"leading zeros of the fraction", 1'700'000'000'005, 3, "1700000000.005"},
        {"below one", 5, 3, "0.005"},
        {"exactly as many digits as places", 123, 3, "0.123"},
        {"zero", 0, 3, "0.000"},
        {"negative below one", -5, 3, "-0.005"},
        {"negative", -1234, 2, "-12.34"},
        {"one place", 15, 1, "1.5"},
        {"largest", std::numeric_limits<std::int64_t>::max(), 3, "9223372036854775.807"},
        {"most negative", std::numeric_limits<std::int64_t>::min(), 18, "-9.223372036854775808"},
        {"more places than digits of the largest", 1, 18, "0.000000000000000001"},
    };
    for (const Case& c : cases) {
        const std::string text = Written([&](JsonWriter& out) { out.Decimal(c.scaled, c.places); });
        EXPECT_EQ(text, c.expected) << c.legend;
        // It is a JSON number.
        EXPECT_TRUE(Json::parse(text).is_number_float()) << c.legend << ": " << text;
    }
}

TEST(JsonWriterTest, IntegersAtTheirLimits) {
    struct Case {
        std::int64_t value;
        const char* expected;
    };
    const Case cases[] = {
        {0, "0"},
        {-128, "-128"},
        {std::numeric_limits<std::uint32_t>::max(), "4294967295"},
        {std::numeric_limits<std::int32_t>::min(), "-2147483648"},
        {std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
        {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Written([&](JsonWriter& out) { out.Int(c.value); }), c.expected) << c.value;
    }
}

TEST(JsonWriterTest, HexIsUpperCaseTwoDigitsPerByte) {
    const unsigned char bytes[] = {0x00, 0x0F, 0xA5, 0xFF};
    EXPECT_EQ(Written([&](JsonWriter& out) { out.Hex(bytes, 4); }), R"("000FA5FF")");
    EXPECT_EQ(Written([&](JsonWriter& out) { out.Hex(bytes, 0); }), R"("")");
}

TEST(JsonWriterTest, CommasAndColonsInNestedContainers) {
    const std::string text = Written([](JsonWriter& out) {
        out.BeginObject();
        out.Key("a");
        out.BeginArray();
        out.Int(1);
        out.BeginObject();
        out.Key("b");
        out.Bool(true);
        out.Key("c");
        out.Bool(false);
        out.Key("n");
        out.Null();
        out.EndObject();
        out.BeginArray();
        out.EndArray();
        out.EndArray();
        out.Key("d");
        out.BeginObject();
        out.EndObject();
        out.EndObject();
        out.EndLine();
        out.BeginArray();
        out.EndArray();
        out.EndLine();
    });
    EXPECT_EQ(text, "{\"a\":[1,{\"b\":true,\"c\":false,\"n\":null},[]],\"d\":{}}\n[]\n");
}

TEST(JsonWriterTest, NestingBeyondItsDepthOrAnUnopenedCloseIsRefused) {
    JsonWriter out;
    EXPECT_THROW(out.EndObject(), std::logic_error);
    for (int depth = 1; depth <= 16; ++depth) {
        out.BeginArray();
    }
    EXPECT_THROW(out.BeginArray(), std::length_error);
}

TEST(JsonWriterTest, ALineLongerThanTheBufferGrowsIt) {
    const std::string text(1 << 20, 'x');
    const unsigned char bytes[300] = {};
    const std::string written = Written([&](JsonWriter& out) {
        out.BeginArray();
        out.String(text);
        out.Hex(bytes, sizeof bytes);
        out.EndArray();
    });
    EXPECT_EQ(written, "[\"" + text + "\",\"" + std::string(600, '0') + "\"]");
}

TEST(JsonWriterTest, LinesReachTheSinkOnFlush) {
    std::FILE* sink = std::tmpfile();
    ASSERT_NE(sink, nullptr);
    JsonWriter out(sink);
    out.Int(1);
    out.EndLine();
    out.String("two");
    out.EndLine();
    EXPECT_TRUE(out.Flush());
    EXPECT_TRUE(out.Text().empty());
    std::rewind(sink);
    char text[16] = {};
    EXPECT_EQ(std::fread(text, 1, sizeof text - 1, sink), 8U);
    EXPECT_STREQ(text, "1\n\"two\"\n");
    std::fclose(sink);
}

TEST(JsonWriterTest, AFailingSinkIsReported) {
    std::FILE* sink = std::fopen("/dev/full", "w");
    if (sink == nullptr) {
        GTEST_SKIP() << "/dev/full absent";
    }
    JsonWriter out(sink);
    out.Int(1);
    out.EndLine();
    EXPECT_FALSE(out.Flush());
    std::fclose(sink);
}

}  // namespace
}  // namespace tideload::nmeadump
