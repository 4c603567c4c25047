#include "body_json.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "json_text.h"
#include "line_dump.h"
#include "sentence/formatter_table.h"
#include "sentence/sentence_layer.h"
#include "support/sentence_text.h"

namespace tideload::nmeadump {
namespace {

using test::Closed;

std::size_t FieldEnd(const FieldDesc& field) {
    const std::size_t bytes = field.kind == FieldKind::Text || field.kind == FieldKind::Hex
                                  ? field.count
                                  : field.count * field.elementSize;
    return field.offset + bytes;
}

// A sentence added to the formatter table with a parser needs its body
// table here, or its fields would silently be missing from the output.
TEST(BodyJsonTest, EveryFormatterWithAParserHasABodyTable) {
    for (const FormatterRow& row : FormatterTable()) {
        if (row.parse != nullptr) {
            EXPECT_NE(FindBodyFields(row.key), nullptr) << row.key;
        }
    }
}

TEST(BodyJsonTest, EveryBodyTableFitsTheBodyAndNamesEachFieldOnce) {
    for (const auto family : {NavigationBodies(), AisSafetyBodies(), ProprietaryBodies()}) {
        for (const BodyFields& body : family) {
            for (const FieldDesc& field : body.fields) {
                EXPECT_LE(FieldEnd(field), sizeof(SentenceBody))
                    << body.formatter << " " << field.name;
                int named = 0;
                for (const FieldDesc& other : body.fields) {
                    named += std::strcmp(field.name, other.name) == 0 ? 1 : 0;
                }
                EXPECT_EQ(named, 1) << body.formatter << " " << field.name;
            }
        }
    }
}

// One line of every formatter that has a parser, several fields empty.
const std::map<std::string, std::string> kSamples = {
    {"GGA", "$GPGGA,123519,4807.038,N,01131.000,E,1,,,545.4,M,,,,"},
    {"GLL", "$GPGLL,4916.45,N,12311.12,W,,A"},
    {"GBS", "$GPGBS,,3.0,1.9,4.2,,,,"},
    {"GSA", "$GNGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1,"},
    {"GSV", "$GPGSV,3,3,11,22,42,067,"},
    {"RMC", "$GPRMC,,V,,,,,,,311299,,,N"},
    {"VTG", "$GPVTG,054.7,T,,M,005.5,N,,K"},
    {"ZDA", "$GPZDA,201530.00,04,07,,,"},
    {"DTM", "$GPDTM,W84,C"},
    {"ROT", "$HEROT,,V"},
    {"HDT", "$HEHDT,,T"},
    {"VBW", "$VDVBW,1.2,0.1,A,,,V"},
    {"GNS", "$GNGNS,123519,4807.038,N,01131.000,E,AA,08,,545.4,46.9,,0031"},
    {"ABK", "$AIABK,211000001,B,6,1,0"},
    {"ACA", "$AIACA,1,5500.00,N,01200.00,E,5400.00,N,01000.00,E,4,2087,0,2088,0,0,0,D,1,"},
    {"ACK", "$AIACK,"},
    {"ACS", "$AIACS,1,211000001,120000.55,18,12,2026"},
    {"ALR", "$AIALR,,006,V,V,"},
    {"SSD", "$AISSD,DK1234@,MY SHIP@@@,,,,,1,AI"},
    {"VSD", "$AIVSD,70,,12,KIEL,,15,6,,0"},
    {"ABM", "!AIABM,1,1,2,366999712,2,6,1P000Oh1IT1svTP2r:43grwb0Eq4,0"},
    {"BBM", "!AIBBM,1,1,,7,8,H>4nJ3P0000,2"},
    {"VDM", "!AIVDM,1,1,,,13aGhtw0R<OJf=6LgQ?Ad1FF05`L,0"},
    {"VDO", "!AIVDO,1,1,,A,13u?etPv2;0n:dDPwUM1U1Cb069D,0"},
    {"TXT", "$GPTXT,,,,"},
    {"DSC", "$CDDSC,12,3380400790,,06,00,1423108312,2019,,,S,E"},
    {"DSE", "$CDDSE,1,1,A,3380400790,00,46504437,01,021506003000000000"},
    {"MID", "$PMID,123456789,"},
    {"BDY", "$PBDY,,FIRST,,1,"},
    {"TST", "$PTST,12345,,a,,"},
    {"FRQ", "$PFRQ,161975000,,162025000,3"},
    {"BTH", "$PBTH,001,,003,004,005,006,TEXT"},
    {"DBG", "$PDBG,103,1,104,77,,,,"},
    {"TPS", "$PTPS,040,"},
    {"MOB", "$PMOB,A1B2C3,7,0F,,0102"},
    {"AIQ", "$ECAIQ,Smg,3"},
    {"GRS", "$GPGRS,220320.0,0,-0.8,-0.2,-0.1,-0.2,0.8,0.6,,,,,,"},
    {"GST", "$GPGST,172814.0,0.006,0.023,0.020,273.6,0.023,0.020,"},
    {"OSD", "$RAOSD,35.1,A,36.0,P,10.2,P,15.3,0.1,N"},
    {"RMA", "$GPRMA,A,4807.038,N,01131.000,E"},
    {"WPL", "$GPWPL,4917.16,N,12310.64,W,"},
    {"Smg", "$AISmg,HELLO,5"},
    {"Q", "$ECAIQ,SSD"},
};

// The record of one line parsed into a body filled with `fill` first.
SentenceRecord ParsedInto(const std::string& text, unsigned char fill) {
    SentenceRecord record{};
    std::memset(record.body.raw, fill, sizeof record.body.raw);
    char line[kReceiveBufferSize]{};
    std::snprintf(line, sizeof line, "%s", Closed(text).c_str());
    EXPECT_TRUE(SentenceLayer::ParseByType(line, sizeof line, record)) << text;
    return record;
}

std::string BodyText(const SentenceRecord& record, JsonForm form) {
    return Written([&](JsonWriter& out) { WriteBody(out, record, form); });
}

TEST(BodyJsonTest, EveryFormatterWithAParserHasASampleHere) {
    for (const FormatterRow& row : FormatterTable()) {
        if (row.parse != nullptr) {
            EXPECT_EQ(kSamples.count(row.key), 1U) << row.key;
        }
    }
}

// What an earlier line left in the record never reaches the output: every
// member a body table writes is one its parser sets.
TEST(BodyJsonTest, NoOutputDependsOnWhatTheRecordHeldBefore) {
    for (const auto& [formatter, text] : kSamples) {
        const SentenceRecord zeros = ParsedInto(text, 0x00);
        for (const unsigned char fill : {0x5A, 0xA5, 0xFF}) {
            const SentenceRecord filled = ParsedInto(text, fill);
            for (const JsonForm form : {JsonForm::Raw, JsonForm::Plain}) {
                EXPECT_EQ(BodyText(filled, form), BodyText(zeros, form))
                    << formatter << " after a body of " << int{fill};
            }
        }
    }
}

// The members of a body object as written, duplicates kept.
std::vector<std::string> TopLevelKeys(const std::string& text) {
    std::vector<std::string> keys;
    Json::parser_callback_t collect = [&keys](int depth, Json::parse_event_t event, Json& parsed) {
        if (event == Json::parse_event_t::key && depth == 1) {
            keys.push_back(parsed.get<std::string>());
        }
        return true;
    };
    EXPECT_TRUE(Json::parse(text, collect).is_object()) << text;
    return keys;
}

TEST(BodyJsonTest, EveryPlainBodyNamesEachMemberOnce) {
    for (const auto& [formatter, text] : kSamples) {
        const std::vector<std::string> keys =
            TopLevelKeys(BodyText(ParsedInto(text, 0), JsonForm::Plain));
        EXPECT_FALSE(keys.empty()) << formatter;
        EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), keys.size()) << formatter;
    }
}

struct FormCase {
    const char* legend;
    const char* line;
    JsonForm form;
    const char* body;
};

TEST(BodyJsonTest, PlainFormNullsEverySentinelRawFormKeepsThem) {
    const FormCase cases[] = {
        {"an empty time and position, 1999 from two digits, empty letters",
         "$GPRMC,,V,,,,,,,311299,,,N", JsonForm::Plain,
         R"({"utcTime":null,"status":"V","position":{"latitude":null,"longitude":null},)"
         R"("speedKnots":null,"courseTrue":null,"date":{"year":1999,"month":12,"day":31},)"
         R"("magneticVariation":null,"variationDirection":null,"mode":"N","navStatus":null})"},
        {"the same raw: sentinels, the empty mark's code, a space for an empty letter",
         "$GPRMC,,V,,,,,,,311299,,,N", JsonForm::Raw,
         R"({"utcTime":{"hour":24,"minute":60,"second":60,"hundredths":0},"status":"V",)"
         R"("position":{"latitude":91.0,"longitude":181.0},"speedKnots":-100000.0,)"
         R"("courseTrue":-100000.0,"date":{"year":1999,"month":12,"day":31},)"
         R"("magneticVariation":-100000.0,"variationDirection":-128,"mode":"N","navStatus":" "})"},
        {"GGA's empty numbers and unit letters", "$GPGGA,123519.5,,,,,1,,,545.4,M,,,,",
         JsonForm::Plain,
         R"({"utcTime":{"hour":12,"minute":35,"second":19,"hundredths":50},)"
         R"("position":{"latitude":null,"longitude":null},"quality":1,"satellitesUsed":null,)"
         R"("hdop":null,"altitude":545.4,"altitudeUnit":"M","geoidSeparation":null,)"
         R"("separationUnit":null,"dgpsAge":null,"dgpsStation":null})"},
        {"GGA raw", "$GPGGA,123519.5,,,,,,,,,,,,,", JsonForm::Raw,
         R"({"utcTime":{"hour":12,"minute":35,"second":19,"hundredths":50},)"
         R"("position":{"latitude":91.0,"longitude":181.0},"quality":128,"satellitesUsed":-128,)"
         R"("hdop":-100000.0,"altitude":-100000.0,"altitudeUnit":" ",)"
         R"("geoidSeparation":-100000.0,"separationUnit":" ","dgpsAge":-100000.0,)"
         R"("dgpsStation":-1})"},
        {"GNS's satellites and station as numbers, as GGA's are",
         "$GNGNS,123519,,,,,AA,08,0.9,545.4,46.9,,0031", JsonForm::Plain,
         R"({"utcTime":{"hour":12,"minute":35,"second":19,"hundredths":0},)"
         R"("position":{"latitude":null,"longitude":null},"mode":"AA","satellitesUsed":8,)"
         R"("hdop":0.9,"altitude":545.4,"geoidSeparation":46.9,"dgpsAge":null,)"
         R"("dgpsStation":31,"navStatus":null})"},
        {"GNS raw keeps the text and the real number",
         "$GNGNS,123519,,,,,AA,08,0.9,545.4,46.9,,0031", JsonForm::Raw,
         R"({"utcTime":{"hour":12,"minute":35,"second":19,"hundredths":0},)"
         R"("position":{"latitude":91.0,"longitude":181.0},"mode":"AA","satellitesUsed":"08",)"
         R"("hdop":0.9,"altitude":545.4,"geoidSeparation":46.9,"dgpsAge":-100000.0,)"
         R"("dgpsStation":31.0,"navStatus":" "})"},
        {"GNS's empty satellites and station", "$GNGNS,,,,,,,,,,,,", JsonForm::Plain,
         R"({"utcTime":null,"position":{"latitude":null,"longitude":null},"mode":null,)"
         R"("satellitesUsed":null,"hdop":null,"altitude":null,"geoidSeparation":null,)"
         R"("dgpsAge":null,"dgpsStation":null,"navStatus":null})"},
        {"ZDA's day, month and year as one date", "$GPZDA,201530.00,04,07,2002,-05,30",
         JsonForm::Plain,
         R"({"utcTime":{"hour":20,"minute":15,"second":30,"hundredths":0},)"
         R"("date":{"year":2002,"month":7,"day":4},"zoneHours":-5,"zoneMinutes":30})"},
        {"ZDA raw keeps the three", "$GPZDA,201530.00,04,07,2002,-05,30", JsonForm::Raw,
         R"({"utcTime":{"hour":20,"minute":15,"second":30,"hundredths":0},"year":2002,)"
         R"("month":7,"day":4,"zoneHours":-5,"zoneMinutes":30})"},
        {"ZDA without its year has no date", "$GPZDA,201530.00,04,07,,,", JsonForm::Plain,
         R"({"utcTime":{"hour":20,"minute":15,"second":30,"hundredths":0},"date":null,)"
         R"("zoneHours":null,"zoneMinutes":null})"},
        {"VTG's empty marks", "$GPVTG,054.7,T,,,005.5,N,,,", JsonForm::Plain,
         R"({"courseTrue":54.7,"trueMark":"T","courseMagnetic":null,"magneticMark":null,)"
         R"("speedKnots":5.5,"knotsMark":"N","speedKmh":null,"kmhMark":null,"mode":null})"},
        {"HDT's empty heading", "$HEHDT,,T", JsonForm::Plain, R"({"heading":null,"trueMark":"T"})"},
        {"ROT's empty rate", "$HEROT,,V", JsonForm::Plain, R"({"rateOfTurn":null,"status":"V"})"},
        {"GSV's unused places", "$GPGSV,3,3,11,22,42,067,", JsonForm::Plain,
         R"({"messageCount":3,"messageNumber":3,"satellitesInView":11,"satelliteCount":1,)"
         R"("satelliteIds":[22,null,null,null],"elevations":[42,null,null,null],)"
         R"("azimuths":[67,null,null,null],"snrs":[null,null,null,null],"signalId":null})"},
        {"VDM's empty sequence and channel", "!AIVDM,1,1,,,13aGhtw0R<OJf=6LgQ?Ad1FF05`L,0",
         JsonForm::Plain,
         R"({"sentenceCount":1,"sentenceNumber":1,"sequenceId":null,"fillBits":0,)"
         R"("payload":"13aGhtw0R<OJf=6LgQ?Ad1FF05`L","channel":null})"},
        {"ABM's channel is a number named apart from VDM's letter",
         "!AIABM,1,1,2,366999712,2,6,1P000Oh1IT,0", JsonForm::Plain,
         R"({"sentenceCount":1,"sentenceNumber":1,"sequenceId":2,"fillBits":0,)"
         R"("payload":"1P000Oh1IT","broadcastChannel":2,"messageId":6,"destination":366999712})"},
        {"ABK's channel as its letter", "$AIABK,211000001,B,6,1,0", JsonForm::Plain,
         R"({"mmsi":211000001,"channel":"B","messageId":6,"messageSequence":1,"ackType":0})"},
        {"ABK raw keeps the letter's distance from A", "$AIABK,211000001,B,6,1,0", JsonForm::Raw,
         R"({"mmsi":211000001,"channel":1,"messageId":6,"messageSequence":1,"ackType":0})"},
        {"ABK without MMSI and channel", "$AIABK,,,6,1,0", JsonForm::Plain,
         R"({"mmsi":null,"channel":null,"messageId":6,"messageSequence":1,"ackType":0})"},
        {"ACS's day, month and year as one date", "$AIACS,1,211000001,120000.55,18,12,2026",
         JsonForm::Plain,
         R"({"sequenceNumber":1,"mmsi":211000001,)"
         R"("utcTime":{"hour":12,"minute":0,"second":0,"hundredths":55},)"
         R"("date":{"year":2026,"month":12,"day":18}})"},
        {"SSD's texts trimmed, its empty references null", "$AISSD,DK1234@,MY SHIP@@@,,,,,1,AI",
         JsonForm::Plain,
         R"({"callSign":"DK1234","name":"MY SHIP","refA":null,"refB":null,"refC":null,)"
         R"("refD":null,"dte":1,"sourceId":"AI"})"},
        {"VSD's empty values and ETA", "$AIVSD,,,,,,,,,", JsonForm::Plain,
         R"({"shipType":null,"draught":null,"personsOnBoard":null,"destination":null,)"
         R"("eta":null,"etaDay":null,"etaMonth":null,"navStatus":null,"regionalFlags":0})"},
        {"TXT's empty fields, its blank text", "$GPTXT,,,,", JsonForm::Plain,
         R"({"sentenceCount":null,"sentenceNumber":null,"textId":null,"text":null})"},
        {"a sentence text keeps its '@'", "$GPTXT,01,01,02,MAIL@SHIP @", JsonForm::Plain,
         R"({"sentenceCount":1,"sentenceNumber":1,"textId":2,"text":"MAIL@SHIP @"})"},
        {"and drops its trailing blanks", "$GPTXT,01,01,02, ANTENNA  OK  ", JsonForm::Plain,
         R"({"sentenceCount":1,"sentenceNumber":1,"textId":2,"text":"ANTENNA  OK"})"},
        {"raw keeps them", "$GPTXT,01,01,02,ANTENNA  OK  ", JsonForm::Raw,
         R"({"sentenceCount":1,"sentenceNumber":1,"textId":2,"text":"ANTENNA  OK  "})"},
        {"DSC of a distress alert", "$CDDSC,12,3380400790,,06,00,1423108312,2019,,,S,E",
         JsonForm::Plain,
         R"({"formatSpecifier":12,"address":"3380400790","category":null,)"
         R"("firstTelecommand":6,"secondTelecommand":0,"positionOrChannel":"1423108312",)"
         R"("timeOrTelephone":"2019","distressMmsi":null,"natureOfDistress":null,)"
         R"("acknowledgement":"S","expansion":"E"})"},
        {"DSC of a distress relay names the ship by its MMSI",
         "$CDDSC,16,0000000000,12,12,26,1423108312,2019,3380400790,06,S,", JsonForm::Plain,
         R"({"formatSpecifier":16,"address":"0000000000","category":12,)"
         R"("firstTelecommand":12,"secondTelecommand":26,"positionOrChannel":"1423108312",)"
         R"("timeOrTelephone":"2019","distressMmsi":338040079,"natureOfDistress":6,)"
         R"("acknowledgement":"S","expansion":null})"},
        {"DSC raw", "$CDDSC,16,0000000000,12,12,26,,,3380400790,,S,", JsonForm::Raw,
         R"({"formatSpecifier":16,"address":"0000000000","category":12,)"
         R"("firstTelecommand":12,"secondTelecommand":26,"positionOrChannel":"",)"
         R"("timeOrTelephone":"","distressMmsi":"3380400790","natureOfDistress":255,)"
         R"("acknowledgement":"S","expansion":" "})"},
        {"DSE's data sets in pairs", "$CDDSE,1,1,A,3380400790,00,46504437,01,021506003000000000",
         JsonForm::Plain,
         R"({"sentenceCount":1,"sentenceNumber":1,"queryReply":"A","mmsi":338040079,)"
         R"("dataSets":[{"code":0,"data":"46504437"},{"code":1,"data":"021506003000000000"}]})"},
        {"DSE raw", "$CDDSE,1,1,A,3380400790,00,46504437,01,021506003000000000", JsonForm::Raw,
         R"({"sentenceCount":1,"sentenceNumber":1,"queryReply":"A","mmsi":"3380400790",)"
         R"("dataSetCount":2,"codes":[0,1,255,255],"dataLengths":[8,18,0,0],)"
         R"("data":"46504437021506003000000000"})"},
        {"DSE's empty fields", "$CDDSE,,,,,,", JsonForm::Plain,
         R"({"sentenceCount":null,"sentenceNumber":null,"queryReply":null,"mmsi":null,)"
         R"("dataSets":[{"code":null,"data":null}]})"},
        {"MOB without option: the bytes read, as on the line", "$PMOB,A1B2C3,7,0F,,0102",
         JsonForm::Plain,
         R"({"identifier":"A1B2C3","number":7,"code":15,"option":null,"hasOption":0,)"
         R"("data":"0102","dataLength":2})"},
        {"MOB without data", "$PMOB,A1B2C3,7,0F,AA,", JsonForm::Plain,
         R"({"identifier":"A1B2C3","number":7,"code":15,"option":170,"hasOption":1,)"
         R"("data":null,"dataLength":0})"},
        {"MOB raw: every byte of the record", "$PMOB,A1B2C3,7,0F,,0102", JsonForm::Raw,
         R"({"identifier":[161,178,195],"number":7,"code":15,"option":0,"hasOption":0,)"
         R"("data":[1,2,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0],"dataLength":2})"},
        {"TST's letters", "$PTST,12345,,a,,", JsonForm::Plain,
         R"({"number":12345,"twoDigit":null,"lowerLetter":"a","upperLetter":null,)"
         R"("parameter":null})"},
        {"DBG's empty items", "$PDBG,103,1,104,77,,,,", JsonForm::Plain,
         R"({"codes":[103,104,null,null],"values":[1,77,null,null]})"},
        {"DTM's empty reference datum", "$GPDTM,W84,C", JsonForm::Plain,
         R"({"localDatum":"W84","localSubdivision":"C","latOffset":0.0,"lonOffset":0.0,)"
         R"("altOffset":0.0,"referenceDatum":null})"},
    };
    for (const FormCase& c : cases) {
        EXPECT_EQ(BodyText(ParsedInto(c.line, 0), c.form), c.body) << c.legend;
    }
}

std::vector<std::string> FileLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream file(path, std::ios::binary);
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

// Every body with its fields filled and empty, and the rarer forms, against
// the output kept beside the log (regenerated with nmeadump when a body's
// form changes on purpose).
TEST(BodyJsonTest, SentenceLogGivesTheExpectedObjects) {
    const std::string data = TIDELOAD_TEST_DATA;
    const std::vector<std::string> input = FileLines(data + "/nmeadump_sentences.log");
    const std::vector<std::string> expected =
        FileLines(data + "/nmeadump_sentences.expected.jsonl");
    ASSERT_FALSE(input.empty());
    ASSERT_EQ(input.size(), expected.size());
    LineDump dump;
    for (std::size_t i = 0; i < input.size(); ++i) {
        JsonWriter out;
        dump.Dump(input[i], static_cast<long>(i + 1), out);
        std::string written(out.Text());
        ASSERT_FALSE(written.empty());
        written.pop_back();
        EXPECT_EQ(written, expected[i]) << "line " << i + 1;
    }
}

TEST(BodyJsonTest, HeaderAndBodyOfAProprietaryLongForm) {
    auto layer = std::make_unique<SentenceLayer>();
    ASSERT_EQ(layer->DecodeSentence(Closed("$PQXN,B,TPS,123,SOME TEXT").c_str()),
              DecodeResult::Read);
    EXPECT_EQ(Written([&](JsonWriter& out) { WriteHeader(out, layer->received); }),
              R"({"start":"$","talker":"P","formatter":"TPS","subtype":"B","group":6})");
    EXPECT_EQ(Written([&](JsonWriter& out) { WriteBody(out, layer->received, JsonForm::Plain); }),
              R"({"code":123,"text":"SOME TEXT"})");
}

TEST(BodyJsonTest, NestedRecordsAndEmptyMarks) {
    auto layer = std::make_unique<SentenceLayer>();
    ASSERT_EQ(layer->DecodeSentence(Closed("$GPGLL,5419.5000,S,01008.2500,W,235959.50,A,").c_str()),
              DecodeResult::Read);
    const Json body =
        Parsed([&](JsonWriter& out) { WriteBody(out, layer->received, JsonForm::Plain); });
    EXPECT_DOUBLE_EQ(body.at("position").at("latitude").get<double>(), -54.325);
    EXPECT_DOUBLE_EQ(body.at("position").at("longitude").get<double>(), -10.1375);
    EXPECT_EQ(body.at("utcTime").dump(), R"({"hour":23,"minute":59,"second":59,"hundredths":50})");
    EXPECT_EQ(body.at("status"), "A");
}

}  // namespace
}  // namespace tideload::nmeadump
