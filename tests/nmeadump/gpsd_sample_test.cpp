// A second opinion on real traffic: every message of gpsd-sample.aivdm goes
// through the sentence layer and the decoder (as nmeadump runs them), and is
// compared with the JSON that another decoder wrote for the same file
// (gpsd-sample.aivdm.js.chk), message for message. Both write scaled units,
// so the values compare as they stand: type and MMSI, position, speed,
// course, heading, rate of turn, time stamp, names and texts, ship type,
// dimensions, draught, ETA, a base station's date and time, position
// fixing device, altitude, flags, the communication state, destinations and
// the application identifier and data of binary messages. A value the other
// decoder writes as its not-available code is null here.
//
// Deliberate differences:
// - Binary payloads (types 6 and 8) are written here as data; the other
//   decoder reads some by their application identifiers into fields of its
//   own, so of those only the envelope (identifier, destination) compares.
// - Types 17 and 27 carry positions in tenths of a minute; the other
//   decoder writes them rounded to a tenth of a degree, so they agree within
//   0.05. Type 17's data here begins after its 40-bit DGNSS header, which is
//   decoded into fields.
// - An aid to navigation's name is its name followed by its name extension.
// - The other decoder joins a type 24 part A and part B of one station into
//   one message, written when the pair is complete, and drops unpaired
//   parts; here each part is a message of its own. So the unpaired parts
//   and the part B of a pair are read here only (type 24, 5 messages), and
//   of a pair only the name compares.
// - Types 25 and 26 addressed: M.1371 puts 2 spare bits after the
//   destination, the other decoder does not, so the application identifier
//   and data compare only for broadcast messages; type 26's data ends here
//   at its communication state (the other decoder keeps the state's bits in
//   the last byte of the data), so only its length compares.
// - A field a message ends inside is not read here (a 128-bit type 7 has no
//   third destination, a 163-bit type 1 no communication state); the other
//   decoder pads the missing bits with zeros, so those compare only where
//   the message holds them whole.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "json_text.h"
#include "line_dump.h"

namespace tideload::nmeadump {
namespace {

const std::string kCorpus = TIDELOAD_CORPUS;

bool IsBinary(int type) {
    return type == 6 || type == 8;
}

// The names the other decoder writes and ours, by message type.
std::string OurName(const Json& ais) {
    if (ais.contains("aidName")) {
        std::string name = ais.at("aidName").is_null() ? "" : ais.at("aidName").get<std::string>();
        if (!ais.at("nameExtension").is_null()) {
            name += ais.at("nameExtension").get<std::string>();
        }
        return name;
    }
    return ais.at("shipName").is_null() ? "" : ais.at("shipName").get<std::string>();
}

std::string TheirName(const Json& message) {
    if (message.contains("shipname")) {
        return message.at("shipname").get<std::string>();
    }
    return message.value("name", std::string());
}

// A number theirs writes, ours null when it is the not-available code.
void ExpectNumber(const Json& ours, const char* ourKey, const Json& theirs, const char* theirKey,
                  double notAvailable, double tolerance = 1e-4) {
    if (!theirs.contains(theirKey)) {
        return;
    }
    ASSERT_TRUE(ours.contains(ourKey)) << ourKey;
    const double value = theirs.at(theirKey).get<double>();
    if (value == notAvailable) {
        EXPECT_TRUE(ours.at(ourKey).is_null()) << ourKey;
    } else {
        ASSERT_TRUE(ours.at(ourKey).is_number()) << ourKey;
        EXPECT_NEAR(ours.at(ourKey).get<double>(), value, tolerance) << ourKey;
    }
}

// A value theirs writes as a number or a flag, ours as the same integer.
void ExpectInteger(const Json& ours, const char* ourKey, const Json& theirs, const char* theirKey) {
    if (!theirs.contains(theirKey) ||
        !(theirs.at(theirKey).is_number_integer() || theirs.at(theirKey).is_boolean())) {
        return;
    }
    ASSERT_TRUE(ours.contains(ourKey)) << ourKey;
    const Json& value = theirs.at(theirKey);
    const long expected = value.is_boolean() ? (value.get<bool>() ? 1 : 0) : value.get<long>();
    EXPECT_EQ(ours.at(ourKey), expected) << ourKey;
}

// A text theirs writes, ours null for its empty text.
void ExpectText(const Json& ours, const char* ourKey, const Json& theirs, const char* theirKey) {
    if (!theirs.contains(theirKey)) {
        return;
    }
    ASSERT_TRUE(ours.contains(ourKey)) << ourKey;
    const std::string text = theirs.at(theirKey).get<std::string>();
    if (text.empty()) {
        EXPECT_TRUE(ours.at(ourKey).is_null()) << ourKey;
    } else {
        EXPECT_EQ(ours.at(ourKey), text) << ourKey;
    }
}

void ExpectPart(const Json& object, const char* key, int value, int notAvailable) {
    if (value == notAvailable) {
        EXPECT_TRUE(object.at(key).is_null()) << key;
    } else {
        EXPECT_EQ(object.at(key), value) << key;
    }
}

void ExpectPosition(const Json& ours, const Json& theirs, double tolerance) {
    if (!theirs.contains("lat")) {
        return;
    }
    const double lat = theirs.at("lat").get<double>();
    const double lon = theirs.at("lon").get<double>();
    if (std::abs(lat) > 90 || std::abs(lon) > 180) {
        EXPECT_TRUE(ours.at("latitude").is_null() || ours.at("longitude").is_null());
        return;
    }
    EXPECT_NEAR(ours.at("latitude").get<double>(), lat, tolerance);
    EXPECT_NEAR(ours.at("longitude").get<double>(), lon, tolerance);
}

void ExpectDimensions(const Json& ours, const Json& theirs) {
    if (!theirs.contains("to_bow")) {
        return;
    }
    const Json& dimensions = ours.at("dimensions");
    ASSERT_TRUE(dimensions.is_object());
    ExpectPart(dimensions, "toBow", theirs.at("to_bow").get<int>(), 0);
    ExpectPart(dimensions, "toStern", theirs.at("to_stern").get<int>(), 0);
    ExpectPart(dimensions, "toPort", theirs.at("to_port").get<int>(), 0);
    ExpectPart(dimensions, "toStarboard", theirs.at("to_starboard").get<int>(), 0);
}

// "MM-DDTHH:MMZ"
void ExpectEta(const Json& ours, const Json& theirs) {
    if (!theirs.contains("eta")) {
        return;
    }
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    const std::string text = theirs.at("eta").get<std::string>();
    ASSERT_EQ(std::sscanf(text.c_str(), "%d-%dT%d:%dZ", &month, &day, &hour, &minute), 4) << text;
    const Json& eta = ours.at("eta");
    ExpectPart(eta, "month", month, 0);
    ExpectPart(eta, "day", day, 0);
    ExpectPart(eta, "hour", hour, 24);
    ExpectPart(eta, "minute", minute, 60);
}

// A base station's "YYYY-MM-DDTHH:MM:SSZ": ours null as a whole when a part
// is not available.
void ExpectStationTime(const Json& ours, const Json& theirs) {
    if (!theirs.contains("timestamp")) {
        return;
    }
    int date[3] = {};
    int time[3] = {};
    const std::string text = theirs.at("timestamp").get<std::string>();
    ASSERT_EQ(std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%dZ", &date[0], &date[1], &date[2],
                          &time[0], &time[1], &time[2]),
              6)
        << text;
    if (date[0] == 0 || date[0] > 9999 || date[1] == 0 || date[1] > 12 || date[2] == 0) {
        EXPECT_TRUE(ours.at("date").is_null());
    } else {
        EXPECT_EQ(ours.at("date").dump(),
                  Json({{"year", date[0]}, {"month", date[1]}, {"day", date[2]}}).dump());
    }
    if (time[0] > 23 || time[1] > 59 || time[2] > 59) {
        EXPECT_TRUE(ours.at("utcTime").is_null());
    } else {
        EXPECT_EQ(ours.at("utcTime").at("hour"), time[0]);
        EXPECT_EQ(ours.at("utcTime").at("minute"), time[1]);
        EXPECT_EQ(ours.at("utcTime").at("second"), time[2]);
    }
}

void ExpectTurn(const Json& ours, const Json& theirs) {
    if (!theirs.contains("turn")) {
        return;
    }
    const Json& turn = theirs.at("turn");
    if (turn == "nan") {
        EXPECT_TRUE(ours.at("rateOfTurn").is_null());
    } else if (turn == "fastright" || turn == "fastleft") {
        EXPECT_EQ(ours.at("rateOfTurnOver"), true);
        EXPECT_EQ(ours.at("rateOfTurn").get<double>(), turn == "fastright" ? 10.0 : -10.0);
    } else {
        EXPECT_EQ(ours.at("rateOfTurnOver"), false);
        EXPECT_NEAR(ours.at("rateOfTurn").get<double>(), turn.get<double>(), 0.05);
    }
}

// Theirs holds the selector bit above the state where the message has one.
// The other decoder does not read type 26's; a state the message ends
// inside is null here.
void ExpectCommState(const Json& ours, const Json& theirs, int type) {
    if (!theirs.contains("radio") || type == 26) {
        return;
    }
    const Json& state = ours.at("commState");
    if (state.is_null()) {
        return;
    }
    const long selector = ours.contains("commSelector") ? ours.at("commSelector").get<long>() : 0;
    EXPECT_EQ(selector << 19 | state.get<long>(), theirs.at("radio").get<long>());
}

std::string Lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// Theirs "bits:hex"; `skipBits` of a header decoded here into fields.
void ExpectData(const Json& ours, const Json& theirs, int skipBits, bool compareBytes) {
    if (!theirs.contains("data")) {
        return;
    }
    const std::string data = theirs.at("data").get<std::string>();
    const std::size_t colon = data.find(':');
    ASSERT_NE(colon, std::string::npos) << data;
    EXPECT_EQ(ours.at("dataBits"), std::stoi(data.substr(0, colon)) - skipBits);
    if (compareBytes) {
        EXPECT_EQ(Lower(ours.at("data").get<std::string>()),
                  data.substr(colon + 1 + static_cast<std::size_t>(skipBits / 4)));
    }
}

void Compare(const Json& ours, const Json& theirs, const std::string& text) {
    const int type = theirs.at("type").get<int>();
    SCOPED_TRACE(text + "\n  theirs: " + theirs.dump() + "\n  ours: " + ours.dump());
    EXPECT_EQ(ours.at("repeat"), theirs.at("repeat"));
    if (type == 24) {
        EXPECT_EQ(OurName(ours), TheirName(theirs));
        return;
    }
    if (type != 25 && type != 26) {
        ExpectInteger(ours, "destination", theirs, "dest_mmsi");
    }
    ExpectInteger(ours, "sequence", theirs, "seqno");
    ExpectInteger(ours, "retransmit", theirs, "retransmit");
    if (IsBinary(type)) {
        ExpectInteger(ours, "dac", theirs, "dac");
        ExpectInteger(ours, "fi", theirs, "fid");
        ExpectData(ours, theirs, 0, true);
        return;
    }
    ExpectPosition(ours, theirs, type == 17 || type == 27 ? 0.05 : 1e-4);
    const double speedNotAvailable = type == 9 ? 1023 : type == 27 ? 63 : 102.3;
    ExpectNumber(ours, "speedKnots", theirs, "speed", speedNotAvailable);
    ExpectNumber(ours, "courseTrue", theirs, "course", type == 27 ? 511 : 360);
    ExpectNumber(ours, "heading", theirs, "heading", 511);
    ExpectNumber(ours, "timeStamp", theirs, "second", 60);
    ExpectNumber(ours, "altitude", theirs, "alt", 4095);
    ExpectNumber(ours, "draught", theirs, "draught", 0);
    ExpectNumber(ours, "imo", theirs, "imo", 0);
    // Type 23's ship type 0 is "all types", everywhere else "not available".
    ExpectNumber(ours, "shipType", theirs, "shiptype", type == 23 ? -1 : 0);
    ExpectNumber(ours, "epfd", theirs, "epfd", 0);
    ExpectTurn(ours, theirs);
    ExpectInteger(ours, "navStatus", theirs, "status");
    ExpectInteger(ours, "aisVersion", theirs, "ais_version");
    ExpectInteger(ours, "accuracy", theirs, "accuracy");
    ExpectInteger(ours, "raim", theirs, "raim");
    ExpectInteger(ours, "dte", theirs, "dte");
    ExpectCommState(ours, theirs, type);
    if (theirs.contains("shipname") || theirs.contains("name")) {
        EXPECT_EQ(OurName(ours), TheirName(theirs));
    }
    ExpectText(ours, "callSign", theirs, "callsign");
    if (type == 5) {
        ExpectText(ours, "destination", theirs, "destination");
    }
    ExpectText(ours, "text", theirs, "text");
    ExpectDimensions(ours, theirs);
    ExpectEta(ours, theirs);
    ExpectStationTime(ours, theirs);
    for (const char* key : {"mmsi1", "mmsi2", "mmsi3", "mmsi4"}) {
        const std::string ourKey = std::string("destination") + key[4];
        if (theirs.contains(key) && ours.contains(ourKey) && !ours.at(ourKey).is_null()) {
            EXPECT_EQ(ours.at(ourKey), theirs.at(key)) << ourKey;
        }
    }
    if (type == 17) {
        ExpectData(ours, theirs, 40, true);
    }
    if (type == 25 || type == 26) {
        if (ours.at("addressed") == 1) {
            ExpectInteger(ours, "destination", theirs, "dest_mmsi");
        } else {
            EXPECT_TRUE(ours.at("destination").is_null());
        }
        EXPECT_EQ(ours.at("addressed") == 1, theirs.at("addressed").get<bool>());
        EXPECT_EQ(ours.at("structured") == 1, theirs.at("structured").get<bool>());
        if (ours.at("addressed") == 0) {
            if (ours.at("structured") == 1) {
                EXPECT_EQ(ours.at("dac").get<int>() << 6 | ours.at("fi").get<int>(),
                          theirs.at("app_id"));
            }
            ExpectData(ours, theirs, 0, type == 25);
        }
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
