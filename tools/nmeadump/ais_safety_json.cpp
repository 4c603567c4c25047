#include <algorithm>
#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>

#include "body_json.h"
#include "catalogue/ais_safety_bodies.h"
#include "catalogue/bodies.h"

namespace tideload::nmeadump {

namespace {

constexpr double kReal = kRealNotAvailable;

// ABK keeps the channel letter as its distance from 'A': the letter again,
// as VDM's channel is written.
void WriteChannelLetter(JsonWriter& out, const FieldDesc& field, const unsigned char* at) {
    out.Key(field.JsonName(JsonForm::Plain));
    const double index = NumericValue(field, at);
    if (index < 0 || index >= 26) {
        out.Null();
        return;
    }
    const char letter = static_cast<char>('A' + static_cast<int>(index));
    out.String({&letter, 1});
}

// ACS's day, month and year as one date.
void WriteAcsDate(JsonWriter& out, const FieldDesc& field, const unsigned char* at) {
    const auto acs = BodyOf<AcsBody>(field, at);
    out.Key(field.JsonName(JsonForm::Plain));
    WriteDate(out, acs.year, acs.month, acs.day);
}

// A DSC or DSE MMSI is sent as ten digits, the nine of the MMSI and a 0: the
// MMSI as a number, null when the field is empty or not such digits.
void WriteDscMmsi(JsonWriter& out, const FieldDesc& field, const unsigned char* at) {
    out.Key(field.JsonName(JsonForm::Plain));
    const std::string_view digits = BoundedText(reinterpret_cast<const char*>(at), field.count);
    constexpr std::size_t kMmsiDigits = 9;
    if (digits.size() < kMmsiDigits || digits.size() > kMmsiDigits + 1 ||
        digits.find_first_not_of("0123456789") != std::string_view::npos) {
        out.Null();
        return;
    }
    std::int64_t mmsi = 0;
    for (const char digit : digits.substr(0, kMmsiDigits)) {
        mmsi = mmsi * 10 + (digit - '0');
    }
    out.Int(mmsi);
}

// DSE's data sets as an array of {code, data}, as many as the sentence had.
void WriteDseDataSets(JsonWriter& out, const FieldDesc& field, const unsigned char* at) {
    const auto dse = BodyOf<DseBody>(field, at);
    out.Key(field.JsonName(JsonForm::Plain));
    out.BeginArray();
    const int count = std::min<int>(dse.dataSetCount, kDseDataSetMax);
    std::size_t from = 0;
    for (int i = 0; i < count; ++i) {
        const std::size_t length =
            std::min<std::size_t>(dse.dataLengths[i], sizeof dse.data - from);
        out.BeginObject();
        out.Key("code");
        if (dse.codes[i] == kDscCodeNotAvailable) {
            out.Null();
        } else {
            out.Int(dse.codes[i]);
        }
        out.Key("data");
        if (length == 0) {
            out.Null();
        } else {
            out.String({dse.data + from, length});
        }
        out.EndObject();
        from += length;
    }
    out.EndArray();
}

// Each encapsulation sentence lists only the fields it has: the body is
// shared, and a VDM read after an ABM still holds the ABM's later fields.
constexpr FieldDesc kVdm[] = {
    NMEADUMP_FIELD(EncapsulationBody, sentenceCount),
    NMEADUMP_FIELD(EncapsulationBody, sentenceNumber),
    NMEADUMP_FIELD(EncapsulationBody, sequenceId).NullAt(kSignedByteNotAvailable),
    NMEADUMP_FIELD(EncapsulationBody, fillBits),
    NMEADUMP_FIELD(EncapsulationBody, payload),
    NMEADUMP_LETTER_FIELD(EncapsulationBody, channel),
};

// ABM's and BBM's channel is a number (0 any, 1 A, 2 B, 3 both), not the
// letter a VDM was received on: the plain form names it apart.
constexpr FieldDesc kAbm[] = {
    NMEADUMP_FIELD(EncapsulationBody, sentenceCount),
    NMEADUMP_FIELD(EncapsulationBody, sentenceNumber),
    NMEADUMP_FIELD(EncapsulationBody, sequenceId).NullAt(kSignedByteNotAvailable),
    NMEADUMP_FIELD(EncapsulationBody, fillBits),
    NMEADUMP_FIELD(EncapsulationBody, payload),
    NMEADUMP_FIELD(EncapsulationBody, channel).Named("broadcastChannel"),
    NMEADUMP_FIELD(EncapsulationBody, messageId),
    NMEADUMP_FIELD(EncapsulationBody, destination),
};

// BBM has ABM's fields but the destination.
constexpr std::span<const FieldDesc> kBbm = std::span(kAbm).first(std::size(kAbm) - 1);

constexpr FieldDesc kTxt[] = {
    NMEADUMP_FIELD(TxtBody, sentenceCount).NullAt(kSignedByteNotAvailable),
    NMEADUMP_FIELD(TxtBody, sentenceNumber).NullAt(kSignedByteNotAvailable),
    NMEADUMP_FIELD(TxtBody, textId).NullAt(kSignedByteNotAvailable),
    NMEADUMP_FIELD(TxtBody, text).BlanksTrimmed(),
};

constexpr FieldDesc kAbk[] = {
    NMEADUMP_FIELD(AbkBody, mmsi).NullAt(0),
    NMEADUMP_FIELD(AbkBody, channel).WrittenBy(WriteChannelLetter),
    NMEADUMP_FIELD(AbkBody, messageId),
    NMEADUMP_FIELD(AbkBody, messageSequence),
    NMEADUMP_FIELD(AbkBody, ackType),
};

constexpr FieldDesc kAck[] = {
    NMEADUMP_FIELD(AckBody, alarmId).NullAt(kAlarmIdNotAvailable),
};

constexpr FieldDesc kAlr[] = {
    NMEADUMP_FIELD(AlrBody, utcTime),
    NMEADUMP_FIELD(AlrBody, alarmNumber),
    NMEADUMP_FIELD(AlrBody, condition),
    NMEADUMP_FIELD(AlrBody, ackState),
    NMEADUMP_FIELD(AlrBody, description).BlanksTrimmed(),
};

constexpr FieldDesc kAca[] = {
    NMEADUMP_FIELD(AcaBody, sequenceNumber), NMEADUMP_FIELD(AcaBody, northEast),
    NMEADUMP_FIELD(AcaBody, southWest),      NMEADUMP_FIELD(AcaBody, zoneSize),
    NMEADUMP_FIELD(AcaBody, channelA),       NMEADUMP_FIELD(AcaBody, bandwidthA),
    NMEADUMP_FIELD(AcaBody, channelB),       NMEADUMP_FIELD(AcaBody, bandwidthB),
    NMEADUMP_FIELD(AcaBody, txRxMode),       NMEADUMP_FIELD(AcaBody, powerLevel),
    NMEADUMP_FIELD(AcaBody, source),         NMEADUMP_FIELD(AcaBody, inUse),
    NMEADUMP_FIELD(AcaBody, inUseTime),
};

// The plain form has one date where the record has three members.
constexpr FieldDesc kAcs[] = {
    NMEADUMP_FIELD(AcsBody, sequenceNumber),
    NMEADUMP_FIELD(AcsBody, mmsi).NullAt(0),
    NMEADUMP_FIELD(AcsBody, utcTime),
    NMEADUMP_FIELD(AcsBody, day).Named("date").WrittenBy(WriteAcsDate),
    NMEADUMP_FIELD(AcsBody, month).WrittenBy(WriteNoMembers),
    NMEADUMP_FIELD(AcsBody, year).WrittenBy(WriteNoMembers),
};

constexpr FieldDesc kSsd[] = {
    NMEADUMP_FIELD(SsdBody, callSign).Trimmed(),
    NMEADUMP_FIELD(SsdBody, name).Trimmed(),
    NMEADUMP_FIELD(SsdBody, refA).NullAt(kSsdReferenceNotAvailable),
    NMEADUMP_FIELD(SsdBody, refB).NullAt(kSsdReferenceNotAvailable),
    NMEADUMP_FIELD(SsdBody, refC).NullAt(kSsdShortReferenceNotAvailable),
    NMEADUMP_FIELD(SsdBody, refD).NullAt(kSsdShortReferenceNotAvailable),
    NMEADUMP_FIELD(SsdBody, dte).NullAt(kDteNotAvailable),
    NMEADUMP_FIELD(SsdBody, sourceId).BlanksTrimmed(),
};

constexpr FieldDesc kVsd[] = {
    NMEADUMP_FIELD(VsdBody, shipType).NullAt(kShipTypeNotAvailable),
    NMEADUMP_FIELD(VsdBody, draught).NullAt(kReal),
    NMEADUMP_FIELD(VsdBody, personsOnBoard).NullAt(kPersonsNotAvailable),
    NMEADUMP_FIELD(VsdBody, destination).Trimmed(),
    NMEADUMP_FIELD(VsdBody, eta),
    NMEADUMP_FIELD(VsdBody, etaDay).NullAt(kEtaDayNotAvailable),
    NMEADUMP_FIELD(VsdBody, etaMonth).NullAt(kEtaMonthNotAvailable),
    NMEADUMP_FIELD(VsdBody, navStatus).NullAt(kNavStatusNotAvailable),
    NMEADUMP_FIELD(VsdBody, regionalFlags),
};

constexpr FieldDesc kAiq[] = {
    NMEADUMP_FIELD(AiqBody, number),
};

constexpr FieldDesc kSmg[] = {
    NMEADUMP_FIELD(SmgBody, text).BlanksTrimmed(),
    NMEADUMP_FIELD(SmgBody, number),
};

constexpr FieldDesc kDsc[] = {
    NMEADUMP_FIELD(DscBody, formatSpecifier).NullAt(kDscCodeNotAvailable),
    NMEADUMP_FIELD(DscBody, address).BlanksTrimmed(),
    NMEADUMP_FIELD(DscBody, category).NullAt(kDscCodeNotAvailable),
    NMEADUMP_FIELD(DscBody, firstTelecommand).NullAt(kDscCodeNotAvailable),
    NMEADUMP_FIELD(DscBody, secondTelecommand).NullAt(kDscCodeNotAvailable),
    NMEADUMP_FIELD(DscBody, positionOrChannel).BlanksTrimmed(),
    NMEADUMP_FIELD(DscBody, timeOrTelephone).BlanksTrimmed(),
    NMEADUMP_FIELD(DscBody, distressMmsi).WrittenBy(WriteDscMmsi),
    NMEADUMP_FIELD(DscBody, natureOfDistress).NullAt(kDscCodeNotAvailable),
    NMEADUMP_FIELD(DscBody, acknowledgement),
    NMEADUMP_FIELD(DscBody, expansion),
};

// The plain form writes the data sets as pairs where the record keeps their
// codes, lengths and texts apart.
constexpr FieldDesc kDse[] = {
    NMEADUMP_FIELD(DseBody, sentenceCount).NullAt(kSignedByteNotAvailable),
    NMEADUMP_FIELD(DseBody, sentenceNumber).NullAt(kSignedByteNotAvailable),
    NMEADUMP_FIELD(DseBody, queryReply),
    NMEADUMP_FIELD(DseBody, mmsi).WrittenBy(WriteDscMmsi),
    NMEADUMP_FIELD(DseBody, dataSetCount).Named("dataSets").WrittenBy(WriteDseDataSets),
    NMEADUMP_FIELD(DseBody, codes).WrittenBy(WriteNoMembers),
    NMEADUMP_FIELD(DseBody, dataLengths).WrittenBy(WriteNoMembers),
    NMEADUMP_FIELD(DseBody, data).WrittenBy(WriteNoMembers),
};

constexpr BodyFields kBodies[] = {
    {"VDM", kVdm}, {"VDO", kVdm}, {"ABM", kAbm}, {"BBM", kBbm}, {"TXT", kTxt}, {"ABK", kAbk},
    {"ACK", kAck}, {"ALR", kAlr}, {"ACA", kAca}, {"ACS", kAcs}, {"SSD", kSsd}, {"VSD", kVsd},
    {"AIQ", kAiq}, {"Smg", kSmg}, {"DSC", kDsc}, {"DSE", kDse},
};

}  // namespace

std::span<const BodyFields> AisSafetyBodies() {
    return kBodies;
}

}  // namespace tideload::nmeadump
