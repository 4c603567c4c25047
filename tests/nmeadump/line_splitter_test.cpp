#include "line_splitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tideload::nmeadump {
namespace {

struct Collected : LineReceiver {
    void Line(std::string_view text, bool cut) override {
        lines.emplace_back(text);
        cuts.push_back(cut);
    }
    std::vector<std::string> lines;
    std::vector<bool> cuts;
};

constexpr std::size_t kMax = LineSplitter::kMaxLine;

std::string Repeated(char character, std::size_t count) {
    return std::string(count, character);
}

TEST(LineSplitterTest, ReassemblesLinesAcrossReads) {
    struct Case {
        const char* legend;
        std::vector<std::string> reads;
        bool finish;  // the stream ends after the reads
        std::vector<std::string> lines;
        std::vector<bool> cuts;
    };
    const std::string full = Repeated('a', kMax);
    const std::string over = Repeated('b', kMax + 1);
    const Case cases[] = {
        {"two lines in one read",
         {"$A*00\r\n$B*00\r\n"},
         false,
         {"$A*00", "$B*00"},
         {false, false}},
        {"LF alone ends a line", {"$A\n$B\n"}, false, {"$A", "$B"}, {false, false}},
        {"a line split over three reads",
         {"$GP", "RMC,1", "*00\r\n"},
         false,
         {"$GPRMC,1*00"},
         {false}},
        {"CR and LF in different reads", {"$A\r", "\n"}, false, {"$A"}, {false}},
        {"a read that ends one line and starts the next",
         {"$A", "\r\n$B", "\r\n"},
         false,
         {"$A", "$B"},
         {false, false}},
        {"an open line waits for its end", {"$A\r\n$B"}, false, {"$A"}, {false}},
        {"the end of the stream completes the open line",
         {"$A\r\n$B\r"},
         true,
         {"$A", "$B"},
         {false, false}},
        {"the end of the stream adds no empty line", {"$A\r\n"}, true, {"$A"}, {false}},
        {"empty lines stay lines", {"\r\n\n"}, false, {"", ""}, {false, false}},
        {"NUL and a lone CR belong to the line",
         {std::string("$A\0B\rC\r\n", 9)},
         false,
         {std::string("$A\0B\rC", 6)},
         {false}},
        {"a line of exactly the bound is whole",
         {full.substr(0, 600), full.substr(600) + "\r\n"},
         false,
         {full},
         {false}},
        {"the bound and its CR arrive in one read", {full + "\r", "\n"}, false, {full}, {false}},
        {"one byte over the bound in one read is cut",
         {over + "\n$C\n"},
         false,
         {over.substr(0, kMax), "$C"},
         {true, false}},
        {"a line over the bound across reads is cut once and its rest dropped",
         {over.substr(0, 700), over.substr(700) + "tail", Repeated('c', 3000), "more\r\n$D\r\n"},
         false,
         {over.substr(0, kMax), "$D"},
         {true, false}},
        {"the end of the stream ends the dropping", {over}, true, {over.substr(0, kMax)}, {true}},
    };
    for (const Case& c : cases) {
        Collected got;
        LineSplitter splitter(got);
        for (const std::string& read : c.reads) {
            splitter.Feed(read);
        }
        if (c.finish) {
            splitter.Finish();
        }
        EXPECT_EQ(got.lines, c.lines) << c.legend;
        EXPECT_EQ(got.cuts, c.cuts) << c.legend;
    }
}

TEST(LineSplitterTest, AfterACutTheNextLineIsWhole) {
    Collected got;
    LineSplitter splitter(got);
    splitter.Feed(Repeated('x', 5 * kMax));
    splitter.Feed("\r\n!AIVDM,1,1,,B,1*00\r\n");
    ASSERT_EQ(got.lines.size(), 2U);
    EXPECT_EQ(got.lines[1], "!AIVDM,1,1,,B,1*00");
    EXPECT_FALSE(got.cuts[1]);
}

// One byte at a time gives what the whole text in one read gives.
TEST(LineSplitterTest, ByteByByteEqualsOneRead) {
    const std::string text = "$A*00\r\n\r\n$B,1,2*00\n" + Repeated('q', kMax + 10) + "\r\n$C\r\n";
    Collected whole;
    LineSplitter once(whole);
    once.Feed(text);
    Collected bytes;
    LineSplitter each(bytes);
    for (const char character : text) {
        each.Feed(std::string_view(&character, 1));
    }
    EXPECT_EQ(bytes.lines, whole.lines);
    EXPECT_EQ(bytes.cuts, whole.cuts);
    EXPECT_EQ(whole.lines.size(), 5U);
}

}  // namespace
}  // namespace tideload::nmeadump
