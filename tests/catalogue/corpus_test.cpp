// Real traffic through decoding: every navigation and AIS line of two
// captured logs is decoded, and a handful of fields of each decoded record
// is checked against the line's own text.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/ais_safety.h"
#include "catalogue/navigation.h"
#include "sentence/sentence_layer.h"

namespace tideload {
namespace {

std::vector<std::string> CorpusLines(const std::string& name) {
    std::vector<std::string> lines;
    std::ifstream in(std::string(TIDELOAD_CORPUS) + "/" + name);
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
            line.pop_back();
        }
        if (!line.empty() && line[0] != '#') {
            lines.push_back(line);
        }
    }
    return lines;
}

// The data fields of a line: after the address field, up to "*".
std::vector<std::string> DataFields(const std::string& line) {
    std::vector<std::string> fields;
    const std::string data = line.substr(0, line.find('*'));
    std::size_t start = data.find(',') + 1;
    while (true) {
        const std::size_t comma = data.find(',', start);
        fields.push_back(data.substr(start, comma - start));
        if (comma == std::string::npos) {
            return fields;
        }
        start = comma + 1;
    }
}

double Degrees(const std::string& text, const std::string& hemisphere) {
    const double value = std::stod(text);
    const double degrees = std::trunc(value / 100.0) + std::fmod(value, 100.0) / 60.0;
    return hemisphere == "S" || hemisphere == "W" ? -degrees : degrees;
}

float RealOrSentinel(const std::string& text) {
    return text.empty() ? kRealNotAvailable : std::stof(text);
}

void ExpectTime(const TimeOfDay& time, const std::string& text) {
    EXPECT_EQ(time.hour, std::stoi(text.substr(0, 2))) << text;
    EXPECT_EQ(time.minute, std::stoi(text.substr(2, 2))) << text;
    EXPECT_EQ(time.second, std::stoi(text.substr(4, 2))) << text;
}

void ExpectPosition(const Position& position, const std::vector<std::string>& f, std::size_t at) {
    EXPECT_NEAR(position.latitude, Degrees(f[at], f[at + 1]), 1e-5);
    EXPECT_NEAR(position.longitude, Degrees(f[at + 2], f[at + 3]), 1e-5);
}

// Checks the decoded record of one line against its text.
void CheckRecord(const std::string& line, const SentenceRecord& record) {
    const std::vector<std::string> f = DataFields(line);
    const std::string formatter = record.formatter;
    const SentenceBody& body = record.body;
    SCOPED_TRACE(line);
    if (formatter == "GLL") {
        ExpectPosition(body.gll.position, f, 0);
        ExpectTime(body.gll.utcTime, f[4]);
        EXPECT_EQ(body.gll.status, f[5][0]);
        EXPECT_EQ(body.gll.mode, f[6][0]);
    } else if (formatter == "VTG") {
        EXPECT_FLOAT_EQ(body.vtg.courseTrue, RealOrSentinel(f[0]));
        EXPECT_EQ(body.vtg.trueMark, f[1][0]);
        EXPECT_FLOAT_EQ(body.vtg.courseMagnetic, RealOrSentinel(f[2]));
        EXPECT_EQ(body.vtg.magneticMark, kMarkNotAvailable);
        EXPECT_FLOAT_EQ(body.vtg.speedKnots, RealOrSentinel(f[4]));
        EXPECT_FLOAT_EQ(body.vtg.speedKmh, RealOrSentinel(f[6]));
        EXPECT_EQ(body.vtg.mode, f[8][0]);
    } else if (formatter == "ZDA") {
        ExpectTime(body.zda.utcTime, f[0]);
        EXPECT_EQ(body.zda.day, std::stoi(f[1]));
        EXPECT_EQ(body.zda.month, std::stoi(f[2]));
        EXPECT_EQ(+body.zda.year, std::stoi(f[3]));
        EXPECT_EQ(body.zda.zoneHours, std::stoi(f[4]));
        EXPECT_EQ(body.zda.zoneMinutes, std::stoi(f[5]));
    } else if (formatter == "HDT") {
        EXPECT_FLOAT_EQ(body.hdt.heading, std::stof(f[0]));
        EXPECT_EQ(body.hdt.trueMark, f[1][0]);
    } else if (formatter == "ROT") {
        EXPECT_FLOAT_EQ(body.rot.rateOfTurn, std::stof(f[0]));
        EXPECT_EQ(body.rot.status, f[1][0]);
    } else if (formatter == "RMC") {
        ExpectTime(body.rmc.utcTime, f[0]);
        EXPECT_EQ(body.rmc.status, f[1][0]);
        ExpectPosition(body.rmc.position, f, 2);
        EXPECT_FLOAT_EQ(body.rmc.speedKnots, RealOrSentinel(f[6]));
        EXPECT_FLOAT_EQ(body.rmc.courseTrue, RealOrSentinel(f[7]));
        EXPECT_EQ(body.rmc.date.day, std::stoi(f[8].substr(0, 2)));
        EXPECT_EQ(body.rmc.date.month, std::stoi(f[8].substr(2, 2)));
        EXPECT_EQ(+body.rmc.date.year, 2000 + std::stoi(f[8].substr(4, 2)));
        // With 11 fields the receiver left the direction out, not the mode.
        const std::size_t mode = f.size() == 11 ? 10 : 11;
        EXPECT_EQ(body.rmc.variationDirection, kMarkNotAvailable);
        EXPECT_EQ(body.rmc.mode, f[mode][0]);
        EXPECT_EQ(body.rmc.navStatus, ' ');
    } else if (formatter == "GGA") {
        ExpectTime(body.gga.utcTime, f[0]);
        ExpectPosition(body.gga.position, f, 1);
        EXPECT_EQ(body.gga.quality, std::stoi(f[5]));
        EXPECT_EQ(body.gga.satellitesUsed, f[6].empty() ? -128 : std::stoi(f[6]));
        EXPECT_FLOAT_EQ(body.gga.altitude, RealOrSentinel(f[8]));
        EXPECT_EQ(body.gga.dgpsStation, f.size() > 13 && !f[13].empty() ? std::stoi(f[13]) : -1);
    } else if (formatter == "DTM") {
        EXPECT_EQ(std::string(body.dtm.localDatum), f[0]);
        EXPECT_EQ(body.dtm.localSubdivision, f[1][0]);
        EXPECT_FLOAT_EQ(body.dtm.latOffset, f.size() > 2 ? std::stof(f[2]) : 0.0F);
        EXPECT_STREQ(body.dtm.referenceDatum, f.size() > 7 ? f[7].c_str() : "");
    } else if (formatter == "GBS") {
        ExpectTime(body.gbs.utcTime, f[0]);
        EXPECT_FLOAT_EQ(body.gbs.latError, RealOrSentinel(f[1]));
        EXPECT_FLOAT_EQ(body.gbs.lonError, RealOrSentinel(f[2]));
        EXPECT_FLOAT_EQ(body.gbs.altError, RealOrSentinel(f[3]));
        EXPECT_EQ(body.gbs.failedSatellite, f[4].empty() ? 255 : std::stoi(f[4]));
        EXPECT_FLOAT_EQ(body.gbs.biasDeviation, RealOrSentinel(f[7]));
    } else if (formatter == "VDM" || formatter == "VDO") {
        const EncapsulationBody& vdm = body.encapsulation;
        EXPECT_EQ(vdm.sentenceCount, std::stoi(f[0]));
        EXPECT_EQ(vdm.sentenceNumber, std::stoi(f[1]));
        EXPECT_EQ(vdm.sequenceId, f[2].empty() ? -128 : std::stoi(f[2]));
        EXPECT_EQ(vdm.channel, f[3].empty() ? -128 : f[3][0]);
        EXPECT_EQ(std::string(vdm.payload), f[4]);
        EXPECT_EQ(vdm.fillBits, std::stoi(f[5]));
    } else {
        ADD_FAILURE() << "no check for " << formatter;
    }
}

struct Tally {
    int read = 0;
    int refused = 0;
    bool operator==(const Tally&) const = default;
};

// Decodes every line of a log and checks the records; returns how many
// lines of each formatter were read and refused (the maker-specific lines
// of other formatters are left out).
std::map<std::string, Tally> DecodeLog(const std::string& name) {
    auto layer = std::make_unique<SentenceLayer>();
    std::map<std::string, Tally> tally;
    for (const std::string& line : CorpusLines(name)) {
        const std::string formatter = line.substr(3, 3);
        if (line[1] == 'P') {
            continue;
        }
        const std::string framed = line + "\r\n";
        if (layer->DecodeSentence(framed.c_str()) == DecodeResult::Refused) {
            ++tally[formatter].refused;
            continue;
        }
        ++tally[formatter].read;
        CheckRecord(line, layer->received);
    }
    return tally;
}

void SkipWithoutCorpus(const std::string& name) {
    if (!std::filesystem::exists(std::string(TIDELOAD_CORPUS) + "/" + name)) {
        GTEST_SKIP() << name << " not found in " << TIDELOAD_CORPUS;
    }
}

// A transponder's output. Its GGA has 13 data fields (no station field),
// its RMC 11 (the variation direction is missing) and its DTM 2: all read.
TEST(Corpus, TransponderLog) {
    const std::string name = "gpsd-saab-r4.log";
    SkipWithoutCorpus(name);
    if (::testing::Test::IsSkipped()) {
        return;
    }
    const std::map<std::string, Tally> expected = {
        {"GLL", {12, 0}}, {"VTG", {12, 0}}, {"ZDA", {12, 0}}, {"HDT", {12, 0}}, {"ROT", {12, 0}},
        {"VDM", {2, 0}},  {"VDO", {12, 0}}, {"GGA", {12, 0}}, {"RMC", {12, 0}}, {"DTM", {12, 0}},
    };
    EXPECT_EQ(DecodeLog(name), expected);
}

// A class B receiver: RMC, GBS, VDM and VDO, all read.
TEST(Corpus, ReceiverLog) {
    const std::string name = "gpsd-ait250.log";
    SkipWithoutCorpus(name);
    if (::testing::Test::IsSkipped()) {
        return;
    }
    const std::map<std::string, Tally> expected = {
        {"RMC", {34, 0}},
        {"GBS", {33, 0}},
        {"VDM", {42, 0}},
        {"VDO", {33, 0}},
    };
    EXPECT_EQ(DecodeLog(name), expected);
}

}  // namespace
}  // namespace tideload
