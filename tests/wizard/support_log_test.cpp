#include "wizard/support_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wizard/support_log_text.h"

namespace tideload {
namespace {

struct Seen {
    std::vector<std::string> lines;
    std::size_t leftOutAt = 0;  // lines seen before the note, 0 when none came
    std::size_t leftOut = 0;
};

Seen Visit(const SupportLog& log) {
    Seen seen;
    log.ForEach(
        [&](const SupportLog::Line& line) { seen.lines.emplace_back(line.text, line.length); },
        [&](std::size_t count) {
            seen.leftOutAt = seen.lines.size();
            seen.leftOut = count;
        });
    return seen;
}

TEST(SupportLogTest, KeepsTheStartAndTheEndOfAChatteringDevice) {
    SupportLog log;
    const std::size_t total = SupportLog::kHeadLines + SupportLog::kTailLines + 12345;
    for (std::size_t i = 0; i < total; ++i) {
        log.Add(SupportLog::Direction::Received, "line " + std::to_string(i) + "\r\n",
                static_cast<std::int64_t>(i));
    }
    const Seen seen = Visit(log);
    ASSERT_EQ(seen.lines.size(), SupportLog::kHeadLines + SupportLog::kTailLines);
    EXPECT_EQ(log.LeftOut(), 12345u);
    EXPECT_EQ(seen.leftOut, 12345u);
    EXPECT_EQ(seen.leftOutAt, SupportLog::kHeadLines) << "the note stands where lines are missing";
    EXPECT_EQ(seen.lines.front(), "line 0") << "line ends are not kept";
    EXPECT_EQ(seen.lines[SupportLog::kHeadLines - 1],
              "line " + std::to_string(SupportLog::kHeadLines - 1));
    EXPECT_EQ(seen.lines[SupportLog::kHeadLines],
              "line " + std::to_string(SupportLog::kHeadLines + 12345));
    EXPECT_EQ(seen.lines.back(), "line " + std::to_string(total - 1));
}

TEST(SupportLogTest, ClearStartsAFreshRunAndALongLineKeepsItsStart) {
    SupportLog log;
    for (int i = 0; i < 3; ++i) {
        log.Add(SupportLog::Direction::Sent, "old", i);
    }
    log.Clear();
    const std::string long_line(500, 'x');
    log.Add(SupportLog::Direction::Received, long_line, 7);
    log.Add(SupportLog::Direction::Sent, "Tx BlkCnt = 1", 8);
    const Seen seen = Visit(log);
    ASSERT_EQ(seen.lines.size(), 2u);
    EXPECT_EQ(seen.lines[0], long_line.substr(0, sizeof(SupportLog::Line{}.text)));
    EXPECT_EQ(seen.leftOut, 0u);

    UpgradeRecord record;
    record.Begin();
    const std::string text = SupportLogText(record, log);
    EXPECT_NE(text.find("< " + long_line.substr(0, 160) + " [500 bytes, cut]\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("     0.008 > Tx BlkCnt = 1\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("old"), std::string::npos);
}

TEST(SupportLogTest, FileNameHoldsTheSerialNumberAndTime) {
    UpgradeRecord record;
    record.Begin();
    EXPECT_EQ(SupportLogFileName(record).rfind("tideload-unknown-", 0), 0u);
    DeviceRecord reading;
    std::snprintf(reading.serialNumber, sizeof reading.serialNumber, "ZK/24 A1\r\n");
    record.readings.push_back(reading);
    const std::string name = SupportLogFileName(record);
    EXPECT_EQ(name.rfind("tideload-ZK_24_A1-", 0), 0u)
        << "nothing that a path would read: " << name;
    EXPECT_TRUE(name.ends_with(".log"));
    EXPECT_EQ(name.size(), std::string("tideload-ZK_24_A1-20261218-093005.log").size()) << name;
}

}  // namespace
}  // namespace tideload
