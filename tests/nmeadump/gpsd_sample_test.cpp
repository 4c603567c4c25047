// A second opinion on real traffic: every message of gpsd-sample.aivdm goes
// through the sentence layer and the decoder (as nmeadump runs them), and is
// compared with the JSON that another decoder wrote for the same file
// (gpsd-sample.aivdm.js.chk), message for message: type, MMSI, position,
// speed, course and names.
//
// Deliberate differences:
// - Positions inside binary payloads (types 6 and 8, which the other decoder
//   reads by their application identifiers) are not decoded here, so only
//   the positions of the message's own fields are compared.
// - Types 17 and 27 carry positions in tenths of a minute; the other decoder
//   writes them rounded to a tenth of a degree, so they agree within 0.05.
// - Texts are compared up to their first "@" (the padding character) and
//   without trailing blanks: the record keeps the text as received, and the
//   other decoder drops what follows the padding. An aid to navigation's
//   name is its name followed by its name extension.
// - The other decoder joins a type 24 part A and part B of one station into
//   one message, written when the pair is complete, and drops unpaired
//   parts; here each part is a message of its own. So the unpaired parts
//   and the part B of a pair are read here only (type 24, 5 messages).

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "json_text.h"
#include "line_dump.h"

namespace tideload::nmeadump {
namespace {

const std::string kCorpus = TIDELOAD_CORPUS;

std::string Trimmed(std::string text) {
    text = text.substr(0, text.find('@'));
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

double Number(const Json& object, const char* key) {
    return object.at(key).get<double>();
}

// The names the other decoder writes and ours, by message type.
std::string OurName(const Json& ais) {
    if (ais.contains("aidName")) {
        return Trimmed(Trimmed(ais.at("aidName").get<std::string>()) +
                       Trimmed(ais.value("nameExtension", std::string())));
    }
    return Trimmed(ais.value("shipName", std::string()));
}

std::string TheirName(const Json& message) {
    if (message.contains("shipname")) {
        return message.at("shipname").get<std::string>();
    }
    return message.value("name", std::string());
}

void Compare(const Json& ours, const Json& theirs, const std::string& text) {
    const int type = theirs.at("type").get<int>();
    SCOPED_TRACE(text + "\n  theirs: " + theirs.dump() + "\n  ours: " + ours.dump());
    const bool binary = type == 6 || type == 8;
    const double tolerance = type == 17 || type == 27 ? 0.05 : 1e-4;
    if (theirs.contains("lat") && !binary) {
        EXPECT_NEAR(Number(ours, "lat"), Number(theirs, "lat"), tolerance);
        EXPECT_NEAR(Number(ours, "lon"), Number(theirs, "lon"), tolerance);
    }
    if (theirs.contains("speed")) {
        EXPECT_NEAR(Number(ours, "sog"), Number(theirs, "speed"), 1e-4);
    }
    if (theirs.contains("course")) {
        EXPECT_NEAR(Number(ours, "cog"), Number(theirs, "course"), 1e-4);
    }
    if (theirs.contains("shipname") || theirs.contains("name")) {
        EXPECT_EQ(OurName(ours), TheirName(theirs));
    }
}

struct Decoded {
    std::string text;  // the line that completed the message
    Json ais;
};

TEST(GpsdSampleTest, EveryMessageTheOtherDecoderReadsIsReadTheSame) {
    const std::string log = kCorpus + "/gpsd-sample.aivdm";
    const std::string expected = log + ".js.chk";
    if (!std::filesystem::exists(log) || !std::filesystem::exists(expected)) {
        GTEST_SKIP() << log << " or its .js.chk absent";
    }
    LineDump dump;
    std::vector<Decoded> ours;
    std::ifstream in(log);
    std::string text;
    long number = 0;
    while (std::getline(in, text)) {
        ++number;
        if (!text.empty() && text.back() == '\r') {
            text.pop_back();
        }
        const Json object = Parsed([&](JsonWriter& out) { dump.Dump(text, number, out); });
        if (object.contains("ais")) {
            ours.push_back({text, object.at("ais")});
        }
    }

    std::ifstream chk(expected);
    std::size_t next = 0;
    int compared = 0;
    int onlyHere = 0;
    while (std::getline(chk, text)) {
        const Json theirs = Json::parse(text);
        const int type = theirs.at("type").get<int>();
        const std::uint32_t mmsi = theirs.at("mmsi").get<std::uint32_t>();
        // Ours in the same order; a message only we read is passed over.
        std::size_t found = next;
        while (found < ours.size() && (ours[found].ais.at("type").get<int>() != type ||
                                       ours[found].ais.at("mmsi").get<std::uint32_t>() != mmsi)) {
            ++found;
        }
        ASSERT_LT(found, ours.size()) << "not read: " << text;
        for (std::size_t i = next; i < found; ++i) {
            EXPECT_EQ(ours[i].ais.at("type").get<int>(), 24) << "read only here: " << ours[i].text;
            ++onlyHere;
        }
        Compare(ours[found].ais, theirs, ours[found].text);
        next = found + 1;
        ++compared;
    }
    for (std::size_t i = next; i < ours.size(); ++i) {
        EXPECT_EQ(ours[i].ais.at("type").get<int>(), 24) << "read only here: " << ours[i].text;
        ++onlyHere;
    }
    EXPECT_EQ(compared, 97);
    EXPECT_EQ(onlyHere, 5);
}

}  // namespace
}  // namespace tideload::nmeadump
