#include "body_json.h"
#include "catalogue/bodies.h"

namespace tideload::nmeadump {

namespace {

constexpr FieldDesc kMid[] = {
    NMEADUMP_FIELD(MidBody, firstNumber),
    NMEADUMP_FIELD(MidBody, secondNumber),
};

constexpr FieldDesc kBdy[] = {
    NMEADUMP_FIELD(BdyBody, number),     NMEADUMP_FIELD(BdyBody, firstText),
    NMEADUMP_FIELD(BdyBody, secondText), NMEADUMP_FIELD(BdyBody, firstFlag),
    NMEADUMP_FIELD(BdyBody, secondFlag),
};

constexpr FieldDesc kTst[] = {
    NMEADUMP_FIELD(TstBody, number),      NMEADUMP_FIELD(TstBody, twoDigit),
    NMEADUMP_FIELD(TstBody, lowerLetter), NMEADUMP_FIELD(TstBody, upperLetter),
    NMEADUMP_FIELD(TstBody, parameter),
};

constexpr FieldDesc kFrq[] = {
    NMEADUMP_FIELD(FrqBody, firstNumber),
    NMEADUMP_FIELD(FrqBody, secondNumber),
    NMEADUMP_FIELD(FrqBody, firstSetting),
    NMEADUMP_FIELD(FrqBody, secondSetting),
};

constexpr FieldDesc kBth[] = {
    NMEADUMP_FIELD(BthBody, values),
    NMEADUMP_FIELD(BthBody, text),
};

constexpr FieldDesc kDbg[] = {
    NMEADUMP_FIELD(DbgBody, codes),
    NMEADUMP_FIELD(DbgBody, values),
};

constexpr FieldDesc kTps[] = {
    NMEADUMP_FIELD(TpsBody, code),
    NMEADUMP_FIELD(TpsBody, text),
};

constexpr FieldDesc kMob[] = {
    NMEADUMP_FIELD(MobBody, identifier), NMEADUMP_FIELD(MobBody, number),
    NMEADUMP_FIELD(MobBody, code),       NMEADUMP_FIELD(MobBody, option),
    NMEADUMP_FIELD(MobBody, hasOption),  NMEADUMP_FIELD(MobBody, data),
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
