#include "catalogue/proprietary.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>

#include "catalogue/parse_helpers.h"
#include "sentence/field_codecs.h"
#include "sentence/framing.h"

namespace tideload {

namespace {

constexpr std::int32_t kNineDigitsNotAvailable = 999999999;
constexpr std::int32_t kFiveDigitsNotAvailable = 99999;
constexpr std::uint8_t kTwoDigitsNotAvailable = 99;
constexpr std::uint16_t kParameterNotAvailable = 65535;
constexpr std::uint8_t kFlagNotAvailable = 9;
constexpr std::uint8_t kSettingNotAvailable = 128;
constexpr std::uint8_t kSettingMax = 10;
constexpr std::int16_t kByteValueNotAvailable = 256;
constexpr std::int16_t kCodeNotAvailable = 999;
constexpr std::int32_t kValueNotAvailable = std::numeric_limits<std::int32_t>::min();
constexpr std::uint8_t kMobNotAvailable = 255;
constexpr std::size_t kMaxFields = 8;

// Takes the address field and count data fields (the last one ending at
// "*") after checking that the line holds exactly count fields.
bool TakeFields(std::span<char> line, int count, char* (&fields)[kMaxFields]) {
    if (!BeginFields(line, count)) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        fields[i] = i + 1 == count ? TakeLastField() : TakeField();
        if (fields[i] == nullptr) {
            return false;
        }
    }
    return true;
}

// Writes a whole sentence text; false when it does not fit.
[[gnu::format(printf, 3, 4)]] bool Format(char* text, std::size_t capacity, const char* format,
                                          ...) {
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(text, capacity, format, args);
    va_end(args);
    return written >= 0 && static_cast<std::size_t>(written) < capacity;
}

// One field text; every caller's buffer holds its largest value.
struct FieldText {
    char text[48];
};

[[gnu::format(printf, 1, 2)]] FieldText Field(const char* format, ...) {
    FieldText field{};
    va_list args;
    va_start(args, format);
    std::vsnprintf(field.text, sizeof field.text, format, args);
    va_end(args);
    return field;
}

FieldText NineDigits(std::int32_t number) {
    return static_cast<std::uint32_t>(number) < static_cast<std::uint32_t>(kNineDigitsNotAvailable)
               ? Field("%09d", number)
               : FieldText{};
}

std::int32_t ReadNineDigits(const char* field) {
    return IsEmptyField(field) ? kNineDigitsNotAvailable
                               : static_cast<std::int32_t>(ReadInteger(field));
}

// Bounded copy between fixed text fields: at most the smaller room less one
// character, always ended.
template <std::size_t DestSize, std::size_t SourceSize>
void CopyText(char (&dest)[DestSize], const char (&source)[SourceSize]) {
    constexpr std::size_t kRoom = (DestSize < SourceSize ? DestSize : SourceSize) - 1;
    std::size_t i = 0;
    for (; i < kRoom && source[i] != '\0'; ++i) {
        dest[i] = source[i];
    }
    std::memset(dest + i, 0, DestSize - i);
}

// Reads a text field into a body text, cut to its room; empty gives "".
template <std::size_t Size>
void ReadText(char (&dest)[Size], const char* field) {
    std::memset(dest, 0, Size);
    if (!IsEmptyField(field)) {
        CopyField(dest, Size, field);
    }
}

bool ReadHexPair(const char* pair, std::uint8_t& value) {
    const char text[3] = {pair[0], pair[1], '\0'};
    return ParseHexByte(text, value);
}

std::size_t MobDataLength(std::uint8_t length) {
    return length < sizeof(MobBody::data) ? length : sizeof(MobBody::data);
}

}  // namespace

// $PMID,nnnnnnnnn,nnnnnnnnn — empty numbers are 999999999.
bool ParseMid(std::span<char> line, SentenceRecord& record) {
    char* f[kMaxFields]{};
    if (!TakeFields(line, 2, f)) {
        return false;
    }
    record.body.mid.firstNumber = ReadNineDigits(f[0]);
    record.body.mid.secondNumber = ReadNineDigits(f[1]);
    return true;
}

bool ComposeMid(char* text, std::size_t capacity, const SentenceRecord& r) {
    return Format(text, capacity, "$%s%s,%s,%s", r.talker, r.formatter,
                  NineDigits(r.body.mid.firstNumber).text,
                  NineDigits(r.body.mid.secondNumber).text);
}

// $PBDY,nnnnnnnnn,text,text,f,f — texts up to 20 characters (longer ones are
// cut), flags 0 or 1 (9 when empty).
bool ParseBdy(std::span<char> line, SentenceRecord& record) {
    char* f[kMaxFields]{};
    if (!TakeFields(line, 5, f)) {
        return false;
    }
    BdyBody& b = record.body.bdy;
    b.number = ReadNineDigits(f[0]);
    ReadText(b.firstText, f[1]);
    ReadText(b.secondText, f[2]);
    b.firstFlag =
        IsEmptyField(f[3]) ? kFlagNotAvailable : static_cast<std::uint8_t>(ReadInteger(f[3]));
    b.secondFlag =
        IsEmptyField(f[4]) ? kFlagNotAvailable : static_cast<std::uint8_t>(ReadInteger(f[4]));
    return true;
}

bool ComposeBdy(char* text, std::size_t capacity, const SentenceRecord& r) {
    const BdyBody& b = r.body.bdy;
    const auto flag = [](std::uint8_t value) {
        return value <= 1 ? Field("%d", value) : FieldText{};
    };
    return Format(text, capacity, "$%s%s,%s,%.20s,%.20s,%s,%s", r.talker, r.formatter,
                  NineDigits(b.number).text, b.firstText, b.secondText, flag(b.firstFlag).text,
                  flag(b.secondFlag).text);
}

// $PTST,nnnnn,nn,a,A,ppppp — 99999, 99, space, space, 65535 when empty.
bool ParseTst(std::span<char> line, SentenceRecord& record) {
    char* f[kMaxFields]{};
    if (!TakeFields(line, 5, f)) {
        return false;
    }
    TstBody& b = record.body.tst;
    b.number =
        IsEmptyField(f[0]) ? kFiveDigitsNotAvailable : static_cast<std::int32_t>(ReadInteger(f[0]));
    b.twoDigit =
        IsEmptyField(f[1]) ? kTwoDigitsNotAvailable : static_cast<std::uint8_t>(ReadInteger(f[1]));
    b.lowerLetter = f[2][0];
    b.upperLetter = f[3][0];
    b.parameter =
        IsEmptyField(f[4]) ? kParameterNotAvailable : static_cast<std::uint16_t>(ReadInteger(f[4]));
    return true;
}

bool ComposeTst(char* text, std::size_t capacity, const SentenceRecord& r) {
    const TstBody& b = r.body.tst;
    const FieldText number =
        static_cast<std::uint32_t>(b.number) < static_cast<std::uint32_t>(kFiveDigitsNotAvailable)
            ? Field("%05d", b.number)
            : FieldText{};
    const FieldText twoDigit =
        b.twoDigit < kTwoDigitsNotAvailable ? Field("%02d", b.twoDigit) : FieldText{};
    const FieldText lower =
        b.lowerLetter >= 'a' && b.lowerLetter <= 'm' ? Field("%c", b.lowerLetter) : FieldText{};
    const FieldText upper =
        b.upperLetter >= 'A' && b.upperLetter <= 'Z' ? Field("%c", b.upperLetter) : FieldText{};
    const FieldText parameter =
        b.parameter < kParameterNotAvailable ? Field("%05d", b.parameter) : FieldText{};
    return Format(text, capacity, "$%s%s,%s,%s,%s,%s,%s", r.talker, r.formatter, number.text,
                  twoDigit.text, lower.text, upper.text, parameter.text);
}

// $PFRQ,nnnnnnnnn,s,nnnnnnnnn,s — settings 0 to 10, 128 when empty.
bool ParseFrq(std::span<char> line, SentenceRecord& record) {
    char* f[kMaxFields]{};
    if (!TakeFields(line, 4, f)) {
        return false;
    }
    FrqBody& b = record.body.frq;
    const auto setting = [](const char* field) {
        return IsEmptyField(field) ? kSettingNotAvailable
                                   : static_cast<std::uint8_t>(ReadInteger(field));
    };
    b.firstNumber = ReadNineDigits(f[0]);
    b.firstSetting = setting(f[1]);
    b.secondNumber = ReadNineDigits(f[2]);
    b.secondSetting = setting(f[3]);
    return true;
}

bool ComposeFrq(char* text, std::size_t capacity, const SentenceRecord& r) {
    const FrqBody& b = r.body.frq;
    const auto setting = [](std::uint8_t value) {
        return value <= kSettingMax ? Field("%d", value) : FieldText{};
    };
    return Format(text, capacity, "$%s%s,%s,%s,%s,%s", r.talker, r.formatter,
                  NineDigits(b.firstNumber).text, setting(b.firstSetting).text,
                  NineDigits(b.secondNumber).text, setting(b.secondSetting).text);
}

// $PBTH,vvv,vvv,vvv,vvv,vvv,vvv,text — values 0 to 255 (256 when empty),
// text up to 24 characters (longer ones are cut).
bool ParseBth(std::span<char> line, SentenceRecord& record) {
    char* f[kMaxFields]{};
    if (!TakeFields(line, 7, f)) {
        return false;
    }
    BthBody& b = record.body.bth;
    for (int i = 0; i < 6; ++i) {
        b.values[i] = IsEmptyField(f[i]) ? kByteValueNotAvailable
                                         : static_cast<std::int16_t>(ReadInteger(f[i]));
    }
    ReadText(b.text, f[6]);
    return true;
}

bool ComposeBth(char* text, std::size_t capacity, const SentenceRecord& r) {
    const BthBody& b = r.body.bth;
    // One value out of range empties all six; a negative value counts as out
    // of range too, so no field is ever written in a wrong form.
    bool printable = true;
    for (int i = 0; i < 6; ++i) {
        printable = printable && b.values[i] >= 0 && b.values[i] <= 255;
    }
    FieldText values[6]{};
    for (int i = 0; i < 6 && printable; ++i) {
        values[i] = Field("%03d", b.values[i]);
    }
    return Format(text, capacity, "$%s%s,%s,%s,%s,%s,%s,%s,%.24s", r.talker, r.formatter,
                  values[0].text, values[1].text, values[2].text, values[3].text, values[4].text,
                  values[5].text, b.text);
}

// $PDBG,ccc,value,ccc,value,ccc,value,ccc,value — four items; an empty code
// is 999, an empty value the least 32-bit integer.
bool ParseDbg(std::span<char> line, SentenceRecord& record) {
    char* f[kMaxFields]{};
    if (!TakeFields(line, 8, f)) {
        return false;
    }
    DbgBody& b = record.body.dbg;
    for (int i = 0; i < kDbgItemCount; ++i) {
        const char* code = f[2 * i];
        const char* value = f[2 * i + 1];
        b.codes[i] =
            IsEmptyField(code) ? kCodeNotAvailable : static_cast<std::int16_t>(ReadInteger(code));
        b.values[i] = IsEmptyField(value) ? kValueNotAvailable
                                          : static_cast<std::int32_t>(ReadInteger(value));
    }
    return true;
}

bool ComposeDbg(char* text, std::size_t capacity, const SentenceRecord& r) {
    const DbgBody& b = r.body.dbg;
    FieldText codes[kDbgItemCount]{};
    FieldText values[kDbgItemCount]{};
    for (int i = 0; i < kDbgItemCount; ++i) {
        codes[i] = b.codes[i] < kCodeNotAvailable ? Field("%03d", b.codes[i]) : FieldText{};
        values[i] = b.values[i] != kValueNotAvailable ? Field("%d", b.values[i]) : FieldText{};
    }
    const FieldText middle = r.subtype >= 'A' && r.subtype <= 'Z'
                                 ? Field("%s,%c,", kMakerMnemonic, r.subtype)
                                 : FieldText{};
    return Format(text, capacity, "$%s%s%s,%s,%s,%s,%s,%s,%s,%s,%s", r.talker, middle.text,
                  r.formatter, codes[0].text, values[0].text, codes[1].text, values[1].text,
                  codes[2].text, values[2].text, codes[3].text, values[3].text);
}

// $PTPS,ccc,text — code may be negative (999 when empty), text up to 24
// characters (longer ones are cut).
bool ParseTps(std::span<char> line, SentenceRecord& record) {
    char* f[kMaxFields]{};
    if (!TakeFields(line, 2, f)) {
        return false;
    }
    TpsBody& b = record.body.tps;
    b.code = IsEmptyField(f[0]) ? kCodeNotAvailable : static_cast<std::int16_t>(ReadInteger(f[0]));
    ReadText(b.text, f[1]);
    return true;
}

bool ComposeTps(char* text, std::size_t capacity, const SentenceRecord& r) {
    const TpsBody& b = r.body.tps;
    const FieldText code = b.code < kCodeNotAvailable ? Field("%03d", b.code) : FieldText{};
    return Format(text, capacity, "$%s%s,%s,%.24s", r.talker, r.formatter, code.text, b.text);
}

// $PMOB,hhhhhh,n,hh,hh,hh...hh — identifier of six hexadecimal digits, a
// decimal number, a code byte, an optional option byte, up to 9 data bytes.
// A code or option field of more than two characters reads as not given
// (code 255, option 0 with hasOption 0).
bool ParseMob(std::span<char> line, SentenceRecord& record) {
    char* f[kMaxFields]{};
    if (!TakeFields(line, 5, f)) {
        return false;
    }
    MobBody& b = record.body.mob;
    std::memset(b.identifier, 0, sizeof b.identifier);
    if (!IsEmptyField(f[0]) && std::strlen(f[0]) == 6) {
        for (int i = 0; i < 3; ++i) {
            if (!ReadHexPair(f[0] + 2 * i, b.identifier[i])) {
                return false;
            }
        }
    }
    b.number = IsEmptyField(f[1]) ? kMobNotAvailable : static_cast<std::uint8_t>(ReadInteger(f[1]));

    b.code = kMobNotAvailable;
    if (!IsEmptyField(f[2]) && std::strlen(f[2]) <= 2 && !ParseHexByte(f[2], b.code)) {
        return false;
    }

    b.option = 0;
    b.hasOption = 0;
    if (!IsEmptyField(f[3]) && std::strlen(f[3]) <= 2) {
        if (!ParseHexByte(f[3], b.option)) {
            return false;
        }
        b.hasOption = 1;
    }

    // Bytes past the data read stay zero: none of an earlier MOB's remain.
    std::memset(b.data, 0, sizeof b.data);
    b.dataLength = 0;
    const std::size_t length = IsEmptyField(f[4]) ? 0 : std::strlen(f[4]);
    if (length >= 2 && length <= 2 * kMobDataMax && length % 2 == 0) {
        std::uint8_t count = 0;
        for (std::size_t i = 0; i < length / 2; ++i) {
            if (!ReadHexPair(f[4] + 2 * i, b.data[i])) {
                count = 0;
                break;
            }
            ++count;
        }
        b.dataLength = count;
    }
    return true;
}

bool ComposeMob(char* text, std::size_t capacity, const SentenceRecord& r) {
    const MobBody& b = r.body.mob;
    const FieldText identifier =
        Field("%02X%02X%02X", b.identifier[0], b.identifier[1], b.identifier[2]);
    const FieldText option = b.hasOption != 0 ? Field("%02X", b.option) : FieldText{};
    FieldText data{};
    const std::size_t length = MobDataLength(b.dataLength);
    for (std::size_t i = 0; i < length; ++i) {
        std::snprintf(data.text + 2 * i, sizeof data.text - 2 * i, "%02X", b.data[i]);
    }
    return Format(text, capacity, "$%s%s,%s,%d,%02X,%s,%s", r.talker, r.formatter, identifier.text,
                  b.number, b.code, option.text, data.text);
}

void UpdateMid(SentenceStore& store, const SentenceRecord& record) {
    store.proprietary.midFirstNumber = record.body.mid.firstNumber;
    store.proprietary.midSecondNumber = record.body.mid.secondNumber;
}

void FetchMid(const SentenceStore& store, SentenceRecord& record) {
    record.body.mid.firstNumber = store.proprietary.midFirstNumber;
    record.body.mid.secondNumber = store.proprietary.midSecondNumber;
}

void UpdateBdy(SentenceStore& store, const SentenceRecord& record) {
    ProprietaryBlock& s = store.proprietary;
    const BdyBody& b = record.body.bdy;
    s.bdyNumber = b.number;
    CopyText(s.bdyFirstText, b.firstText);
    CopyText(s.bdySecondText, b.secondText);
    s.bdyFirstFlag = b.firstFlag;
    s.bdySecondFlag = b.secondFlag;
}

void FetchBdy(const SentenceStore& store, SentenceRecord& record) {
    const ProprietaryBlock& s = store.proprietary;
    BdyBody& b = record.body.bdy;
    b.number = s.bdyNumber;
    CopyText(b.firstText, s.bdyFirstText);
    CopyText(b.secondText, s.bdySecondText);
    b.firstFlag = s.bdyFirstFlag;
    b.secondFlag = s.bdySecondFlag;
}

void UpdateTst(SentenceStore& store, const SentenceRecord& record) {
    ProprietaryBlock& s = store.proprietary;
    const TstBody& b = record.body.tst;
    s.tstNumber = b.number;
    s.tstTwoDigit = b.twoDigit;
    s.tstLowerLetter = b.lowerLetter;
    s.tstUpperLetter = b.upperLetter;
    s.tstParameter = b.parameter;
}

void FetchTst(const SentenceStore& store, SentenceRecord& record) {
    const ProprietaryBlock& s = store.proprietary;
    TstBody& b = record.body.tst;
    b.number = s.tstNumber;
    b.twoDigit = s.tstTwoDigit;
    b.lowerLetter = s.tstLowerLetter;
    b.upperLetter = s.tstUpperLetter;
    b.parameter = s.tstParameter;
}

void UpdateFrq(SentenceStore& store, const SentenceRecord& record) {
    ProprietaryBlock& s = store.proprietary;
    const FrqBody& b = record.body.frq;
    s.frqFirstNumber = b.firstNumber;
    s.frqSecondNumber = b.secondNumber;
    s.frqFirstSetting = b.firstSetting;
    s.frqSecondSetting = b.secondSetting;
}

void FetchFrq(const SentenceStore& store, SentenceRecord& record) {
    const ProprietaryBlock& s = store.proprietary;
    FrqBody& b = record.body.frq;
    b.firstNumber = s.frqFirstNumber;
    b.secondNumber = s.frqSecondNumber;
    b.firstSetting = s.frqFirstSetting;
    b.secondSetting = s.frqSecondSetting;
}

void UpdateBth(SentenceStore& store, const SentenceRecord& record) {
    for (int i = 0; i < 6; ++i) {
        store.proprietary.bthValues[i] = record.body.bth.values[i];
    }
    CopyText(store.proprietary.bthText, record.body.bth.text);
}

void FetchBth(const SentenceStore& store, SentenceRecord& record) {
    for (int i = 0; i < 6; ++i) {
        record.body.bth.values[i] = store.proprietary.bthValues[i];
    }
    CopyText(record.body.bth.text, store.proprietary.bthText);
}

void UpdateDbg(SentenceStore& store, const SentenceRecord& record) {
    ProprietaryBlock& s = store.proprietary;
    for (int i = 0; i < kDbgItemCount; ++i) {
        s.dbgCodes[i] = record.body.dbg.codes[i];
        s.dbgValues[i] = record.body.dbg.values[i];
        if (s.dbgCodes[i] >= 0 && s.dbgCodes[i] <= kCodeNotAvailable) {
            s.dbgFresh[i] = 1;
        }
    }
    s.dbgLetter = record.subtype;
}

void FetchDbg(const SentenceStore& store, SentenceRecord& record) {
    for (int i = 0; i < kDbgItemCount; ++i) {
        record.body.dbg.codes[i] = store.proprietary.dbgCodes[i];
        record.body.dbg.values[i] = store.proprietary.dbgValues[i];
    }
    record.subtype = store.proprietary.dbgLetter;
}

void UpdateTps(SentenceStore& store, const SentenceRecord& record) {
    store.proprietary.tpsCode = record.body.tps.code;
    CopyText(store.proprietary.tpsText, record.body.tps.text);
}

void FetchTps(const SentenceStore& store, SentenceRecord& record) {
    record.body.tps.code = store.proprietary.tpsCode;
    CopyText(record.body.tps.text, store.proprietary.tpsText);
}

void UpdateMob(SentenceStore& store, const SentenceRecord& record) {
    ProprietaryBlock& s = store.proprietary;
    const MobBody& b = record.body.mob;
    std::memcpy(s.mobIdentifier, b.identifier, sizeof s.mobIdentifier);
    s.mobNumber = b.number;
    s.mobCode = b.code;
    s.mobOption = b.option;
    s.mobHasOption = b.hasOption;
    s.mobDataLength = static_cast<std::uint8_t>(MobDataLength(b.dataLength));
    std::memcpy(s.mobData, b.data, s.mobDataLength);
}

void FetchMob(const SentenceStore& store, SentenceRecord& record) {
    const ProprietaryBlock& s = store.proprietary;
    MobBody& b = record.body.mob;
    std::memcpy(b.identifier, s.mobIdentifier, sizeof b.identifier);
    b.number = s.mobNumber;
    b.code = s.mobCode;
    b.option = s.mobOption;
    b.hasOption = s.mobHasOption;
    b.dataLength = static_cast<std::uint8_t>(MobDataLength(s.mobDataLength));
    std::memcpy(b.data, s.mobData, b.dataLength);
}

}  // namespace tideload
