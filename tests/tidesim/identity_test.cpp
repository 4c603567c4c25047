#include "tidesim/identity.h"

#include <gtest/gtest.h>

namespace tideload::sim {
namespace {

std::string Block(const IdentityConfig& config, const IdentityVariant& variant = {}) {
    ByteQueue out;
    AppendIdentityBlock(config, variant, out);
    return std::string(out.Front());
}

TEST(IdentityTest, WritesTheWholeBlockWithCrLfLineEnds) {
    IdentityConfig config;
    config.firmware = "V2.4.1";
    config.serial = "AB123";
    config.class_digit = 1;
    config.language = "1,2,3,6";
    config.kernel_bootloader = "1.02";
    config.display_bootloader = "2.01";
    config.device_data = {"MMSI=244000001", "Name=TEST"};
    EXPECT_EQ(Block(config),
              "[STATIC DATA]\r\n"
              "Firmware V2.4.1\r\n"
              "S/N:(AB123)\r\n"
              "[ClassA]=1\r\n"
              "[MKD]Language=1,2,3,6\r\n"
              "KERNEL BOOTLOADER VERSION=1.02*\r\n"
              "DISPLAY BOOTLOADER VERSION=2.01*\r\n"
              "[END OF STATIC DATA]\r\n"
              "MMSI=244000001\r\n"
              "Name=TEST\r\n"
              "[DEVICE DATA END]\r\n");
}

TEST(IdentityTest, VariantsChangeOnlyTheirLine) {
    IdentityConfig config;
    config.serial = "ONE";
    config.alt_serial = "TWO";
    const std::string plain = Block(config);

    std::string expected = plain;
    expected.replace(expected.find("S/N:(ONE)"), 9, "S/N:(TWO)");
    EXPECT_EQ(Block(config, {.alt_serial = true}), expected);

    expected = plain;
    expected.erase(expected.find("[ClassA]=0\r\n"), 12);
    EXPECT_EQ(Block(config, {.no_class = true}), expected);

    expected = plain;
    expected.replace(expected.find("Firmware V1.0.3"), 15, "Firmware V2.4.1");
    expected.replace(expected.find("=1.02*"), 6, "=B1.1.0*");
    expected.replace(expected.find("=2.01*"), 6, "=B1.2.0*");
    EXPECT_EQ(Block(config, {.upgraded = true}), expected);

    const std::string with_sentence = Block(config, {.sentence_inside = true});
    const std::size_t sentence = with_sentence.find("$GPTXT");
    ASSERT_NE(sentence, std::string::npos);
    EXPECT_LT(with_sentence.find("S/N:("), sentence);
    EXPECT_LT(sentence, with_sentence.find("[END OF STATIC DATA]"));
}

TEST(IdentityTest, RefusesTextsThatWouldBreakTheBlock) {
    struct Case {
        const char* legend;
        void (*change)(IdentityConfig&);
        const char* said;
    };
    const Case cases[] = {
        {"dollar in firmware", [](IdentityConfig& c) { c.firmware = "V$1"; }, "firmware"},
        {"line end in serial", [](IdentityConfig& c) { c.serial = "A\r\nB"; }, "serial"},
        {"bracket in serial", [](IdentityConfig& c) { c.alt_serial = "A)B"; }, "\")\""},
        {"class digit 10", [](IdentityConfig& c) { c.class_digit = 10; }, "class digit"},
        {"language of three", [](IdentityConfig& c) { c.language = "1,2,3"; }, "language"},
        {"language with letters", [](IdentityConfig& c) { c.language = "1,2,3,x"; }, "language"},
        {"end marker in data", [](IdentityConfig& c) { c.device_data = {"x[DEVICE DATA END]"}; },
         "block marker"},
        {"over-long data line", [](IdentityConfig& c) { c.device_data = {std::string(61, 'x')}; },
         "longer than 60"},
        {"over-long bootloader version",
         [](IdentityConfig& c) { c.display_bootloader = std::string(51, '1'); },
         "display bootloader version: longer than 50"},
        {"exclamation mark in data", [](IdentityConfig& c) { c.device_data = {"Hi!"}; },
         "device data line"},
        {"dollar in the new firmware", [](IdentityConfig& c) { c.new_firmware = "V$2"; },
         "new firmware"},
        {"line end in the new kernel bootloader version",
         [](IdentityConfig& c) { c.new_kernel_bootloader = "B1\n"; },
         "new kernel bootloader version"},
        {"over-long new display bootloader version",
         [](IdentityConfig& c) { c.new_display_bootloader = std::string(51, '1'); },
         "new display bootloader version: longer than 50"},
    };
    EXPECT_EQ(CheckIdentity(IdentityConfig{}), "");
    for (const Case& c : cases) {
        IdentityConfig config;
        c.change(config);
        const std::string error = CheckIdentity(config);
        EXPECT_NE(error.find(c.said), std::string::npos) << c.legend << ": " << error;
    }
}

}  // namespace
}  // namespace tideload::sim
