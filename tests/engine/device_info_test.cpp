#include "engine/device_info.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tideload {
namespace {

DeviceRecord Parse(const std::vector<std::string>& lines, std::uint8_t edition) {
    DeviceRecord record;
    ClearDeviceRecord(record);
    for (const auto& line : lines) {
        ParseDeviceLine(line.c_str(), record, edition);
    }
    return record;
}

TEST(ParseDeviceLine, ReadsTheIdentityFields) {
    const DeviceRecord record = Parse({"[STATIC DATA]\r\n", "Firmware V1.0\r\n", "S/N:(AB123)\r\n",
                                       "[ClassA]=1\r\n", "[MKD]Language=1,2,3,6\r\n"},
                                      0);
    EXPECT_STREQ(record.firmware, "V1.0\r\n");
    EXPECT_STREQ(record.serialNumber, "AB123");
    EXPECT_EQ(record.classA, 1);
    const std::uint8_t digits[4] = {1, 2, 3, 6};
    EXPECT_EQ(std::memcmp(record.language, digits, 4), 0);
}

TEST(ParseDeviceLine, EditionDecidesWhichVersionLinesCount) {
    const std::vector<std::string> lines = {"Firmware V1.0\r\n",
                                            "KERNEL BOOTLOADER VERSION=1.02*\r\n",
                                            "DISPLAY BOOTLOADER VERSION=2.01*\r\n"};
    EXPECT_STREQ(Parse(lines, 0).firmware, "V1.0\r\n");
    EXPECT_STREQ(Parse(lines, 1).firmware, "2.01*\r\n");
    EXPECT_STREQ(Parse({"Firmware V1.0\r\n", "KERNEL BOOTLOADER VERSION=1.02*\r\n"}, 1).firmware,
                 "1.02*\r\n");
}

TEST(ParseDeviceLine, ShortAndMissingFieldsStayInsideTheLine) {
    struct Case {
        const char* legend;
        const char* line;
        const char* firmware;
        const char* serial;
        int classA;
    };
    const Case cases[] = {
        {"serial number without closing bracket", "S/N:(XY9\r\n", "", "XY9\r\n", -1},
        {"bare Firmware word", "Firmware", "", "", -1},
        {"Firmware with one character after it", "Firmware:", "", "", -1},
        {"class key at the end of the text", "[ClassA]=", "", "", -48},
        {"unrelated line", "Hello\r\n", "", "", -1},
    };
    for (const auto& c : cases) {
        const DeviceRecord record = Parse({c.line}, 0);
        EXPECT_STREQ(record.firmware, c.firmware) << c.legend;
        EXPECT_STREQ(record.serialNumber, c.serial) << c.legend;
        EXPECT_EQ(record.classA, c.classA) << c.legend;
    }
}

TEST(ParseDeviceLine, ShortLanguageLineMatchesNoRule) {
    const DeviceRecord record = Parse({"[MKD]Language=1,2"}, 0);
    EXPECT_EQ(record.language[0], 1);
    EXPECT_EQ(record.language[1], 2);
    EXPECT_EQ(record.language[2], 0xFF);
    EXPECT_EQ(record.language[3], 0xFF);
}

TEST(ParseDeviceLine, LongTextsAreCutToTheField) {
    const std::string line = "Firmware " + std::string(150, 'x');
    const DeviceRecord record = Parse({line}, 0);
    EXPECT_EQ(std::strlen(record.firmware), 79u);
}

TEST(ClearDeviceRecord, KeepsTheImageNames) {
    DeviceRecord record;
    std::strcpy(record.kernelImage, "Bin\\App_700.SBIN");
    std::strcpy(record.firmware, "V1");
    record.classA = 1;
    record.imagesChosen = 1;
    ClearDeviceRecord(record);
    EXPECT_STREQ(record.kernelImage, "Bin\\App_700.SBIN");
    EXPECT_STREQ(record.firmware, "");
    EXPECT_EQ(record.classA, -1);
    EXPECT_EQ(record.imagesChosen, 0);
}

const std::vector<std::string> kSoundReading = {"Firmware V1.0\r\n", "S/N:(AB123)\r\n",
                                                "[ClassA]=1\r\n", "[MKD]Language=1,2,3,6\r\n"};

// One line of the sound reading replaced.
DeviceRecord ParseWith(std::size_t index, const std::string& line) {
    std::vector<std::string> lines = kSoundReading;
    lines[index] = line;
    return Parse(lines, 0);
}

TEST(ReadingWellFormed, RefusesFieldsOutOfTheirForm) {
    struct Case {
        const char* legend;
        std::size_t index;
        std::string line;
        bool wellFormed;
    };
    const Case cases[] = {
        {"the sound reading", 0, "Firmware V1.0\r\n", true},
        {"device text of any kind, compared between readings instead", 0,
         "Firmware V1.\x10\xB0\r\n", true},
        {"a longer language list", 3, "[MKD]Language=1,2,3,6,8\r\n", true},
        {"a letter for the class digit", 2, "[ClassA]=q\r\n", false},
        {"no class line", 2, "[ClasSA]=1\r\n", false},
        {"a language digit above 127", 3, "[MKD]Language=1,2,\xB3,6\r\n", false},
        {"a language separator that is no comma", 3, "[MKD]Language=1,2-3,6\r\n", false},
        {"a short language line", 3, "[MKD]Language=1,2,3\r\n", false},
        {"no language line", 3, "[MKD]Languag%=1,2,3,6\r\n", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadingWellFormed(ParseWith(c.index, c.line)), c.wellFormed) << c.legend;
    }
}

TEST(SameReading, ComparesEveryFieldThatChoosesOrNamesTheImages) {
    struct Case {
        const char* legend;
        std::size_t index;
        std::string line;
    };
    const Case cases[] = {
        {"firmware", 0, "Firmware V1.1\r\n"},
        {"serial number", 1, "S/N:(AB124)\r\n"},
        {"class digit", 2, "[ClassA]=0\r\n"},
        {"language", 3, "[MKD]Language=1,2,3,5\r\n"},
    };
    const DeviceRecord sound = Parse(kSoundReading, 0);
    EXPECT_TRUE(SameReading(sound, Parse(kSoundReading, 0)));
    for (const Case& c : cases) {
        EXPECT_FALSE(SameReading(sound, ParseWith(c.index, c.line))) << c.legend;
        EXPECT_FALSE(SameReading(ParseWith(c.index, c.line), sound)) << c.legend;
    }
}

class CollectorTest : public ::testing::Test {
  protected:
    DeviceLineCollector collector;
};

TEST_F(CollectorTest, ReportsEachStepOfABlock) {
    EXPECT_EQ(collector.CollectDeviceLine(nullptr), DeviceLineCollector::Ignored);
    EXPECT_EQ(collector.CollectDeviceLine("noise\r\n"), DeviceLineCollector::Ignored);
    EXPECT_EQ(collector.CollectDeviceLine("[STATIC DATA]\r\n"), DeviceLineCollector::Started);
    EXPECT_EQ(collector.CollectDeviceLine("Firmware V1.0\r\n"), DeviceLineCollector::Stored);
    EXPECT_EQ(collector.CollectDeviceLine("[DEVICE DATA END]\r\n"), DeviceLineCollector::Complete);
    EXPECT_FALSE(collector.InBlock());
    EXPECT_STREQ(collector.Slot(0), "[STATIC DATA]\r\n");
    EXPECT_STREQ(collector.Slot(1), "Firmware V1.0\r\n");
    EXPECT_STREQ(collector.Slot(2), "");
}

TEST_F(CollectorTest, SentenceLineEndsTheBlockAndIsNotStored) {
    for (const char* ending : {"$GPGLL,1\r\n", "!AIVDM,1\r\n"}) {
        collector.CollectDeviceLine("[STATIC DATA]\r\n");
        collector.CollectDeviceLine("S/N:(A)\r\n");
        EXPECT_EQ(collector.CollectDeviceLine(ending), DeviceLineCollector::Complete) << ending;
        EXPECT_STREQ(collector.Slot(2), "") << ending;
    }
}

TEST_F(CollectorTest, ShorterBlockLeavesTheEarlierSurplusInPlace) {
    collector.CollectDeviceLine("[STATIC DATA]\r\n");
    collector.CollectDeviceLine("one\r\n");
    collector.CollectDeviceLine("two\r\n");
    collector.CollectDeviceLine("[DEVICE DATA END]\r\n");
    collector.CollectDeviceLine("[STATIC DATA] again\r\n");
    collector.CollectDeviceLine("[DEVICE DATA END]\r\n");
    EXPECT_STREQ(collector.Slot(0), "[STATIC DATA] again\r\n");
    EXPECT_STREQ(collector.Slot(1), "one\r\n");
    EXPECT_STREQ(collector.Slot(2), "two\r\n");
}

TEST_F(CollectorTest, DropsABlockOfThreeHundredLines) {
    EXPECT_EQ(collector.CollectDeviceLine("[STATIC DATA]\r\n"), DeviceLineCollector::Started);
    for (int i = 2; i < DeviceLineCollector::kSlotCount; ++i) {
        ASSERT_EQ(collector.CollectDeviceLine("line\r\n"), DeviceLineCollector::Stored) << i;
    }
    EXPECT_EQ(collector.CollectDeviceLine("line 300\r\n"), DeviceLineCollector::Overflow);
    EXPECT_FALSE(collector.InBlock());
    EXPECT_EQ(collector.CollectDeviceLine("[DEVICE DATA END]\r\n"), DeviceLineCollector::Ignored);
}

TEST_F(CollectorTest, ResetForgetsAPartBlock) {
    collector.CollectDeviceLine("[STATIC DATA]\r\n");
    collector.ResetCollector();
    EXPECT_EQ(collector.CollectDeviceLine("[DEVICE DATA END]\r\n"), DeviceLineCollector::Ignored);
}

TEST(BootloaderVersionGatherer, JoinsKernelAndDisplayVersions) {
    struct Case {
        const char* legend;
        std::vector<const char*> lines;
        const char* expected;
    };
    const Case cases[] = {
        {"kernel then display",
         {"KERNEL BOOTLOADER VERSION=1.02*\r\n", "DISPLAY BOOTLOADER VERSION=2.01*\r\n"},
         "1.02, 2.01"},
        {"display before any kernel line", {"DISPLAY BOOTLOADER VERSION=2.01*\r\n"}, ""},
        {"second display line ignored",
         {"KERNEL BOOTLOADER VERSION=1.02*\r\n", "DISPLAY BOOTLOADER VERSION=2.01*\r\n",
          "DISPLAY BOOTLOADER VERSION=3.00*\r\n"},
         "1.02, 2.01"},
        {"a new kernel line starts again",
         {"KERNEL BOOTLOADER VERSION=1.02*\r\n", "DISPLAY BOOTLOADER VERSION=2.01*\r\n",
          "KERNEL BOOTLOADER VERSION=1.03*\r\n"},
         "1.03"},
    };
    for (const auto& c : cases) {
        BootloaderVersionGatherer gatherer;
        char versions[50] = {};
        for (const char* line : c.lines) {
            gatherer.Consume(line, versions, sizeof versions);
        }
        EXPECT_STREQ(versions, c.expected) << c.legend;
    }
}

TEST(BootloaderVersionGatherer, CutsALongTextToTheBuffer) {
    BootloaderVersionGatherer gatherer;
    char versions[50];
    std::memset(versions, 'z', sizeof versions);
    const std::string kernel = "KERNEL BOOTLOADER VERSION=" + std::string(40, 'k') + "*\r\n";
    const std::string display = "DISPLAY BOOTLOADER VERSION=" + std::string(40, 'd') + "*\r\n";
    gatherer.Consume(kernel.c_str(), versions, sizeof versions);
    gatherer.Consume(display.c_str(), versions, sizeof versions);
    EXPECT_EQ(std::strlen(versions), 49u);
    EXPECT_EQ(std::string(versions), std::string(40, 'k') + ", " + std::string(7, 'd'));
}

}  // namespace
}  // namespace tideload
