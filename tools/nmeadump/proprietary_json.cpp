#include <algorithm>
#include <cstdint>
#include <limits>

#include "body_json.h"
#include "catalogue/bodies.h"

namespace tideload::nmeadump {

namespace {

constexpr double kNineDigits = 999999999;
constexpr double kCode = 999;

// MOB's option byte is there only when hasOption says so.
void WriteMobOption(JsonWriter& out, const FieldDesc& field, const unsigned char* at) {
    const auto mob = BodyOf<MobBody>(field, at);
    out.Key(field.JsonName(JsonForm::Plain));
    if (mob.hasOption == 0) {
        out.Null();
    } else {
        out.Int(mob.option);
    }
}

// MOB's identifier as the six hexadecimal digits of the line.
void WriteMobIdentifier(JsonWriter& out, const FieldDesc& field, const unsigned char* at) {
    out.Key(field.JsonName(JsonForm::Plain));
    out.Hex(at, field.count);
}

// MOB's data bytes, as many as were read, as the hexadecimal digits of the
// line; null when none were.
void WriteMobData(JsonWriter& out, const FieldDesc& field, const unsigned char* at) {
    const auto mob = BodyOf<MobBody>(field, at);
    out.Key(field.JsonName(JsonForm::Plain));
    if (mob.dataLength == 0) {
        out.Null();
    } else {
        out.Hex(mob.data, std::min<std::size_t>(mob.dataLength, sizeof mob.data));
    }
}

constexpr FieldDesc kMid[] = {
    NMEADUMP_FIELD(MidBody, firstNumber).NullAt(kNineDigits),
    NMEADUMP_FIELD(MidBody, secondNumber).NullAt(kNineDigits),
};

constexpr FieldDesc kBdy[] = {
    NMEADUMP_FIELD(BdyBody, number).NullAt(kNineDigits),
    NMEADUMP_FIELD(BdyBody, firstText).BlanksTrimmed(),
    NMEADUMP_FIELD(BdyBody, secondText).BlanksTrimmed(),
    NMEADUMP_FIELD(BdyBody, firstFlag).NullAt(9),
    NMEADUMP_FIELD(BdyBody, secondFlag).NullAt(9),
};

constexpr FieldDesc kTst[] = {
    NMEADUMP_FIELD(TstBody, number).NullAt(99999),
    NMEADUMP_FIELD(TstBody, twoDigit).NullAt(99),
    NMEADUMP_FIELD(TstBody, lowerLetter),
    NMEADUMP_FIELD(TstBody, upperLetter),
    NMEADUMP_FIELD(TstBody, parameter).NullAt(65535),
};

constexpr FieldDesc kFrq[] = {
    NMEADUMP_FIELD(FrqBody, firstNumber).NullAt(kNineDigits),
    NMEADUMP_FIELD(FrqBody, secondNumber).NullAt(kNineDigits),
    NMEADUMP_FIELD(FrqBody, firstSetting).NullAt(128),
    NMEADUMP_FIELD(FrqBody, secondSetting).NullAt(128),
};

constexpr FieldDesc kBth[] = {
    NMEADUMP_FIELD(BthBody, values).NullAt(256),
    NMEADUMP_FIELD(BthBody, text).BlanksTrimmed(),
};

constexpr FieldDesc kDbg[] = {
    NMEADUMP_FIELD(DbgBody, codes).NullAt(kCode),
    NMEADUMP_FIELD(DbgBody, values).NullAt(std::numeric_limits<std::int32_t>::min()),
};

constexpr FieldDesc kTps[] = {
    NMEADUMP_FIELD(TpsBody, code).NullAt(kCode),
    NMEADUMP_FIELD(TpsBody, text).BlanksTrimmed(),
};

constexpr FieldDesc kMob[] = {
    NMEADUMP_FIELD(MobBody, identifier).WrittenBy(WriteMobIdentifier),
    NMEADUMP_FIELD(MobBody, number).NullAt(255),
    NMEADUMP_FIELD(MobBody, code).NullAt(255),
    NMEADUMP_FIELD(MobBody, option).WrittenBy(WriteMobOption),
    NMEADUMP_FIELD(MobBody, hasOption),
    NMEADUMP_FIELD(MobBody, data).WrittenBy(WriteMobData),
    NMEADUMP_FIELD(MobBody, dataLength),
};

constexpr BodyFields kBodies[] = {
    {"MID", kMid}, {"BDY", kBdy}, {"TST", kTst}, {"FRQ", kFrq},
    {"BTH", kBth}, {"DBG", kDbg}, {"TPS", kTps}, {"MOB", kMob},
};

}  // namespace

std::span<const BodyFields> ProprietaryBodies() {
    return kBodies;
}

}  // namespace tideload::nmeadump
