#include "line_dump.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "json_text.h"
#include "support/sentence_text.h"

namespace tideload::nmeadump {
namespace {

Json Dumped(LineDump& dump, std::string_view text, long lineNumber) {
    return Parsed([&](JsonWriter& out) { dump.Dump(text, lineNumber, out); });
}

constexpr const char* kVdmStation1 = "!AIVDM,1,1,,A,139>Jh@2QsPh4;0O2dL73Ebt218l,0*03";
constexpr const char* kVdmStation2 = "!AIVDM,1,1,,,B39>JhP0=h;LK07fH`0p@e65j000,0*4F";
constexpr const char* kRmc =
    "$GPRMC,101530.25,A,5419.1234,N,01008.5678,E,5.5,181.0,151226,1.5,E,A*33";
constexpr const char* kZda = "$GPZDA,083000.50,29,02,2024,00,00*65";

// "\tags*hh\" before the sentence, its check sum worked out here.
std::string Tagged(std::string_view tags, std::string_view sentence) {
    char sum[4];
    std::snprintf(sum, sizeof sum, "*%02X", static_cast<unsigned>(test::SentenceCheckSum(tags)));
    return "\\" + std::string(tags) + sum + "\\" + std::string(sentence);
}

// The sentence of test::Closed without its line end, as a log line.
std::string Line(std::string_view text) {
    std::string line = test::Closed(text);
    line.resize(line.size() - 2);
    return line;
}

std::vector<Json> Targets(const LineDump& dump) {
    std::istringstream lines(Written([&](JsonWriter& out) { dump.WriteTargets(out); }));
    std::vector<Json> targets;
    for (std::string line; std::getline(lines, line);) {
        targets.push_back(Json::parse(line));
    }
    return targets;
}

// A stamp before the log gave any time: both members null.
constexpr const char* kNotAvailable = "not available";

// A target's first or last stamp ("firstSeen", "lastSeen") as one text.
std::string Stamp(const Json& target, const std::string& which) {
    const Json& date = target.at(which + "Date");
    const Json& time = target.at(which + "Time");
    if (date.is_null() && time.is_null()) {
        return kNotAvailable;
    }
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%02d",
                  date.at("year").get<int>(), date.at("month").get<int>(),
                  date.at("day").get<int>(), time.at("hour").get<int>(),
                  time.at("minute").get<int>(), time.at("second").get<int>(),
                  time.at("hundredths").get<int>());
    return text;
}

// Every line of the log through one dump; the targets after.
std::vector<Json> TargetsAfter(LineDump& dump, const std::vector<std::string>& log) {
    long number = 0;
    for (const std::string& line : log) {
        const Json object = Dumped(dump, line, ++number);
        EXPECT_NE(object.at("result"), "refused") << line << ": " << object.dump();
    }
    return Targets(dump);
}

constexpr const char* kRmcTime = "2026-12-15 10:15:30.25";
constexpr const char* kTagTime = "2023-11-14 22:13:20.00";  // c:1700000000
constexpr const char* kZdaTime = "2024-02-29 08:30:00.50";

TEST(LineDumpTest, EncapsulationBodiesHoldOnlyTheFieldsOfTheirSentence) {
    struct Case {
        const char* legend;
        const char* line;
        bool hasMessageId;
        bool hasDestination;
    };
    // An ABM first, so that its values would linger in the record.
    const Case cases[] = {
        {"abm", "!AIABM,1,1,2,366999712,2,6,1P000Oh1IT1svTP2r:43grwb0Eq4,0*59", true, true},
        {"vdm after an abm", "!AIVDM,1,1,,B,25Cjtd0Oj;Jp7ilG7=UkKBoB0<06,0*60", false, false},
        {"bbm", "!AIBBM,1,1,1,2,8,04a9M>1@PU>0U>06185=08E99V1@E=4,0*7D", true, false},
        {"vdo after a bbm", "!AIVDO,1,1,,A,13u?etPv2;0n:dDPwUM1U1Cb069D,0*26", false, false},
    };
    LineDump dump;
    long number = 0;
    for (const Case& c : cases) {
        const Json object = Dumped(dump, c.line, ++number);
        ASSERT_TRUE(object.contains("body")) << c.legend << ": " << object.dump();
        const Json& body = object.at("body");
        EXPECT_EQ(body.contains("messageId"), c.hasMessageId) << c.legend << ": " << body.dump();
        EXPECT_EQ(body.contains("destination"), c.hasDestination)
            << c.legend << ": " << body.dump();
        EXPECT_TRUE(body.contains("payload")) << c.legend;
    }
}

TEST(LineDumpTest, NumbersPrintInTheirShortestExactForm) {
    LineDump dump;
    const Json object = Dumped(dump, "!AIVDM,1,1,,B,25Cjtd0Oj;Jp7ilG7=UkKBoB0<06,0*60", 1);
    ASSERT_TRUE(object.contains("ais")) << object.dump();
    const std::string text = object.at("ais").dump();
    EXPECT_NE(text.find("\"speedKnots\":13.9,"), std::string::npos) << text;
    EXPECT_NE(text.find("\"courseTrue\":87.7,"), std::string::npos) << text;
}

TEST(LineDumpTest, TagsComeBeforeTheSentenceReadAsWithoutThem) {
    struct Case {
        const char* legend;
        std::string line;
        const char* tags;  // the "tags" object as text
    };
    const Case cases[] = {
        {"source and time in seconds", Tagged("s:station1,c:1700000000", kVdmStation1),
         R"({"source":"station1","time":1700000000})"},
        {"time in milliseconds", Tagged("c:1700000000123", kVdmStation1),
         R"({"time":1700000000.123})"},
        {"every tag, in the order of the object",
         Tagged("n:157036,g:1-2-1234,d:ship2,c:1241544035,s:r003669945", kVdmStation1),
         R"({"source":"r003669945","destination":"ship2","time":1241544035,)"
         R"("group":{"sentence":1,"total":2,"id":1234},"lineCount":157036})"},
        {"other tags only", Tagged("r:22,t:TEXT", kVdmStation1), "{}"},
    };
    LineDump plain;
    const Json untagged = Dumped(plain, kVdmStation1, 1);
    ASSERT_EQ(untagged.at("result"), "message_decoded") << untagged.dump();
    for (const Case& c : cases) {
        LineDump dump;
        Json object = Dumped(dump, c.line, 1);
        ASSERT_TRUE(object.contains("tags")) << c.legend << ": " << object.dump();
        EXPECT_EQ(object.at("tags").dump(), c.tags) << c.legend;
        // Right after the text, then the rest as the sentence alone gives it.
        auto member = object.begin();
        EXPECT_EQ((++ ++member).key(), "tags") << c.legend;
        EXPECT_EQ(object.at("text"), c.line) << c.legend;
        object.erase("tags");
        object.at("text") = kVdmStation1;
        EXPECT_EQ(object, untagged) << c.legend;
    }
}

TEST(LineDumpTest, ADamagedTagBlockRefusesTheLineNamingIt) {
    struct Case {
        const char* legend;
        std::string line;
        const char* reason;
    };
    const Case cases[] = {
        {"check sum", "\\s:station1,c:1700000000*70\\" + std::string(kVdmStation1),
         "tag block check sum 70, expected 71"},
        {"no check sum", "\\s:station1\\" + std::string(kVdmStation1),
         "tag block has no check sum"},
        {"no closing", "\\s:station1*3E" + std::string(kVdmStation1),
         "tag block has no closing \\"},
        {"time not a number", Tagged("c:17000a0000", kVdmStation1),
         "time c:17000a0000 is not a number"},
        {"a sentence refused after a good block", Tagged("s:a", "$GPGGA,1*00"),
         "check sum does not match"},
        {"nothing but the block", Tagged("s:a", ""), "does not begin with $ or !"},
    };
    for (const Case& c : cases) {
        LineDump dump;
        const Json object = Dumped(dump, c.line, 1);
        EXPECT_EQ(object.at("result"), "refused") << c.legend;
        EXPECT_EQ(object.value("reason", ""), c.reason) << c.legend << ": " << object.dump();
        EXPECT_FALSE(object.contains("header")) << c.legend;
        EXPECT_TRUE(Targets(dump).empty()) << c.legend;
    }
}

// The 82 and 98 characters are the sentence's; the block is not counted.
TEST(LineDumpTest, LengthLimitsApplyToTheSentenceAfterTheBlock) {
    const std::string block = "s:a-long-station,c:1700000000123,g:1-1-4294967295,n:4294967295";
    struct Case {
        const char* legend;
        std::string sentence;
        const char* result;
        const char* overLong;  // nullptr: not marked
    };
    const Case cases[] = {
        // 80 characters, 82 with CR LF.
        {"a sentence of 82", Line("$GPTXT,01,01,02," + std::string(61, 'A')), "read", nullptr},
        {"a sentence of 83", Line("$GPTXT,01,01,02," + std::string(62, 'A')), "read",
         "83 characters with CR LF, more than the 82 of a sentence"},
        {"a sentence of 99", Line("$GPTXT,01,01,02," + std::string(78, 'A')), "refused", nullptr},
    };
    for (const Case& c : cases) {
        LineDump dump;
        const std::string line = Tagged(block, c.sentence);
        ASSERT_GT(line.size(), 98U) << c.legend;
        const Json object = Dumped(dump, line, 1);
        EXPECT_EQ(object.at("result"), c.result) << c.legend << ": " << object.dump();
        EXPECT_TRUE(object.contains("tags")) << c.legend;
        if (c.overLong == nullptr) {
            EXPECT_FALSE(object.contains("overLong")) << c.legend << ": " << object.dump();
        } else {
            EXPECT_EQ(object.value("overLong", ""), c.overLong) << c.legend;
        }
    }
}

TEST(LineDumpTest, TargetTimesComeFromTheLog) {
    LineDump dump;
    const std::vector<Json> targets =
        TargetsAfter(dump, {
                               kVdmStation1,  // before any time
                               kRmc,
                               kVdmStation2,
                               kVdmStation1,
                               Tagged("s:station1,c:1700000000", kVdmStation2),
                               kVdmStation1,  // the tag block's time is the latest the log gave
                               kZda,
                               "!AIVDO,1,1,,B,13:;LwmP00wi7nQpn?8>4?vt218l,0*4D",
                           });
    ASSERT_EQ(targets.size(), 3U);
    const Json& own = targets[0];
    const Json& station1 = targets[1];
    const Json& station2 = targets[2];
    EXPECT_EQ(Stamp(station1, "firstSeen"), kNotAvailable);
    EXPECT_EQ(Stamp(station1, "lastSeen"), kTagTime);
    EXPECT_EQ(Stamp(station2, "firstSeen"), kRmcTime);
    EXPECT_EQ(Stamp(station2, "lastSeen"), kTagTime);
    EXPECT_EQ(Stamp(own, "firstSeen"), kZdaTime);
    EXPECT_EQ(Stamp(own, "lastSeen"), kZdaTime);
}

TEST(LineDumpTest, ATagBlockTimeWinsOverTheSentencesOnItsLine) {
    struct Case {
        const char* legend;
        std::vector<std::string> log;
        const char* expected;
    };
    const Case cases[] = {
        {"over the RMC before it", {kRmc, Tagged("c:1700000000", kVdmStation1)}, kTagTime},
        {"over the RMC it carries", {Tagged("c:1700000000", kRmc), kVdmStation1}, kTagTime},
        {"over the ZDA it carries", {Tagged("c:1700000000", kZda), kVdmStation1}, kTagTime},
        {"a block without a time leaves the RMC's", {Tagged("s:a", kRmc), kVdmStation1}, kRmcTime},
        {"an RMC after the block's line counts again",
         {Tagged("c:1700000000", kVdmStation2), kRmc, kVdmStation1},
         kRmcTime},
    };
    for (const Case& c : cases) {
        LineDump dump;
        const std::vector<Json> targets = TargetsAfter(dump, c.log);
        ASSERT_FALSE(targets.empty()) << c.legend;
        const Json& station1 = targets.back();
        ASSERT_EQ(station1.at("mmsi"), 211000001) << c.legend;
        EXPECT_EQ(Stamp(station1, "lastSeen"), c.expected) << c.legend;
    }
}

TEST(LineDumpTest, ARefusedTagBlockGivesNoTime) {
    LineDump dump;
    long number = 0;
    Dumped(dump, kRmc, ++number);
    const Json refused = Dumped(dump, "\\c:1700000000*00\\" + std::string(kVdmStation2), ++number);
    ASSERT_EQ(refused.at("result"), "refused") << refused.dump();
    Dumped(dump, kVdmStation1, ++number);
    const std::vector<Json> targets = Targets(dump);
    ASSERT_EQ(targets.size(), 1U) << "the refused line's message is not read";
    EXPECT_EQ(Stamp(targets[0], "lastSeen"), kRmcTime);
}

class FixedClock final : public AisClock {
  public:
    LocalDateTime Now() override {
        ++reads;
        return {{2001, 2, 3}, {4, 5, 6, 7}};
    }
    int reads = 0;
};

TEST(LineDumpTest, WallClockTimesComeFromTheClockWhateverTheLogSays) {
    FixedClock clock;
    LineDump dump(JsonForm::Plain, TargetTimes::WallClock, &clock);
    const std::vector<Json> targets = TargetsAfter(
        dump, {kRmc, kVdmStation1, Tagged("c:1700000000", kVdmStation2), kZda, kVdmStation1});
    ASSERT_EQ(targets.size(), 2U);
    for (const Json& target : {targets[0], targets[1]}) {
        EXPECT_EQ(Stamp(target, "firstSeen"), "2001-02-03 04:05:06.07") << target.dump();
        EXPECT_EQ(Stamp(target, "lastSeen"), "2001-02-03 04:05:06.07") << target.dump();
    }
    EXPECT_EQ(clock.reads, 3) << "once per message";
}

}  // namespace
}  // namespace tideload::nmeadump
