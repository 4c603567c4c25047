#include "sentence/formatter_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace tideload {
namespace {

std::set<std::string> KeysWith(bool (*has)(const FormatterRow&)) {
    std::set<std::string> keys;
    for (const FormatterRow& row : FormatterTable()) {
        if (has(row)) {
            keys.insert(row.key);
        }
    }
    return keys;
}

TEST(FormatterTableTest, FortyThreeFormattersHaveAParser) {
    const std::set<std::string> expected = {
        "GGA", "GLL", "GBS", "GSA", "GSV", "RMC", "VTG", "ZDA", "DTM", "ROT", "HDT",
        "VBW", "GNS", "ABK", "ACA", "ACK", "ACS", "ALR", "SSD", "VSD", "ABM", "BBM",
        "VDM", "VDO", "TXT", "DSC", "DSE", "MID", "BDY", "TST", "FRQ", "BTH", "DBG",
        "TPS", "MOB", "AIQ", "GRS", "GST", "OSD", "RMA", "WPL", "Smg", "Q"};
    ASSERT_EQ(expected.size(), 43U);
    EXPECT_EQ(KeysWith([](const FormatterRow& row) { return row.parse != nullptr; }), expected);
}

TEST(FormatterTableTest, TwentyThreeFormattersHaveAComposer) {
    const std::set<std::string> expected = {"GBS", "GSA", "RMC", "HDT", "ABK", "ACA", "ACK", "ACS",
                                            "ALR", "SSD", "VSD", "ABM", "BBM", "VDM", "VDO", "MID",
                                            "BDY", "TST", "FRQ", "BTH", "DBG", "TPS", "MOB"};
    ASSERT_EQ(expected.size(), 23U);
    EXPECT_EQ(KeysWith([](const FormatterRow& row) { return row.compose != nullptr; }), expected);
}

TEST(FormatterTableTest, StoreRulesOnlyForGroupsWithABlock) {
    for (const FormatterRow& row : FormatterTable()) {
        const bool hasBlock = row.group == GroupPosition || row.group == GroupHeading ||
                              row.group == GroupAis || row.group == GroupProprietary;
        if (!hasBlock) {
            EXPECT_EQ(row.update, nullptr) << row.key;
            EXPECT_EQ(row.fetch, nullptr) << row.key;
        }
        if (row.fetch != nullptr) {
            EXPECT_NE(row.compose, nullptr) << row.key << " fetches for a composer";
        }
    }
}

SentenceRecord WithFormatter(const char* formatter) {
    SentenceRecord record{};
    std::strncpy(record.formatter, formatter, 3);
    return record;
}

struct ClassifyCase {
    const char* formatter;
    SentenceGroup group;
};

TEST(ClassifyFormatterTest, GivesTheGroupOfEveryListedFormatter) {
    const ClassifyCase cases[] = {
        {"GGA", GroupPosition},    {"DTM", GroupPosition},  {"GNS", GroupHeading},
        {"LRF", GroupLongRange},   {"LR3", GroupLongRange}, {"TXT", GroupAis},
        {"VDO", GroupAis},         {"DSR", GroupDsc},       {"MOB", GroupProprietary},
        {"DBG", GroupProprietary}, {"VER", GroupOther},     {"AAR", GroupOther},
        {"Q", GroupQuery},         {"QAB", GroupQuery},     {"Qxy", GroupQuery},
        {"OSD", GroupUnknown},     {"Smg", GroupUnknown},   {"AIQ", GroupUnknown},
        {"gga", GroupUnknown},     {"SMG", GroupUnknown},   {"XYZ", GroupUnknown},
        {"", GroupUnknown},        {"GG", GroupUnknown},
    };
    for (const ClassifyCase& c : cases) {
        EXPECT_EQ(ClassifyFormatter(WithFormatter(c.formatter)), c.group) << c.formatter;
    }
}

TEST(FindFormatterTest, MatchesExactlyIncludingTheQueryKey) {
    ASSERT_NE(FindFormatter("Q"), nullptr);
    EXPECT_NE(FindFormatter("Q")->parse, nullptr);
    EXPECT_EQ(FindFormatter("QAB"), nullptr) << "a longer query formatter has no parser";
    EXPECT_EQ(FindFormatter("gga"), nullptr);
    ASSERT_NE(FindFormatter("Smg"), nullptr);
    EXPECT_STREQ(FindFormatter("DBG")->key, "DBG");
    EXPECT_EQ(FindFormatter("LRF")->parse, nullptr) << "classified, but never read";
}

}  // namespace
}  // namespace tideload
