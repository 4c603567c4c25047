#include "catalogue/ais_safety.h"

#include <cstddef>
#include <cstring>

#include "catalogue/parse_helpers.h"

namespace tideload {

namespace {

constexpr std::int64_t kMaxMmsi = 999999999;

// Copies the payload (an empty field gives the empty text); one longer than
// the body's room is refused rather than cut.
bool ReadPayload(const char* field, EncapsulationBody& body) {
    return CopyTextField(body.payload, sizeof body.payload, field, false);
}

// The same for a field whose length SplitFields measured, into a body whose
// payload area is cleared already.
bool ReadSplitPayload(const SplitField& field, EncapsulationBody& body) {
    if (IsEmptyField(field.text)) {
        return true;
    }
    const bool fits = field.length < sizeof body.payload;
    std::memcpy(body.payload, field.text, fits ? field.length : sizeof body.payload - 1);
    return fits;
}

// The fill bits close every encapsulation sentence; an empty field is -128
// and refused with any other value outside 0..most.
bool ReadFillBits(const char* field, EncapsulationBody& body, std::int64_t most = 5) {
    return ReadSignedByte(field, body.fillBits, kSignedByteNotAvailable, 0, most) &&
           !IsEmptyField(field);
}

// Some receivers pad a payload by a whole character and say so with 6 fill
// bits: the sentence is read and stored, but its message is refused when
// unpacked (0..5 are the valid counts), with a reason that says so.
constexpr std::int64_t kMostReceivedFillBits = 6;

// A text field cut to its room, the rest zero; an empty field gives the
// empty text or, where the sentence copies it as it is, a single space.
template <std::size_t Room>
void ReadText(char (&dest)[Room], const char* field, bool emptyAsBlank) {
    CopyTextField(dest, Room, field, emptyAsBlank);
}

}  // namespace

// !--VDM,x,x,x,a,s--s,x   (VDO the same)
// Count and number 0..9; sequential identifier 0..9, -128 when empty;
// channel the letter, -128 when empty; fill bits 0..6. Every AIS message
// arrives in these sentences, so their fields are split in one pass.
bool ParseVdm(std::span<char> line, SentenceRecord& record) {
    EncapsulationBody& body = record.body.encapsulation;
    std::memset(&body, 0, offsetof(EncapsulationBody, channel) + 1);
    SplitField fields[7];
    if (!SplitFields(line, fields)) {
        return false;
    }
    if (!ReadSignedByte(fields[1].text, body.sentenceCount, 0, 0, 9) ||
        !ReadSignedByte(fields[2].text, body.sentenceNumber, 0, 0, 9) ||
        !ReadSignedByte(fields[3].text, body.sequenceId, kSignedByteNotAvailable, 0, 9)) {
        return false;
    }
    const char* channel = fields[4].text;
    body.channel =
        IsEmptyField(channel) ? kSignedByteNotAvailable : static_cast<std::int8_t>(channel[0]);
    return ReadSplitPayload(fields[5], body) &&
           ReadFillBits(fields[6].text, body, kMostReceivedFillBits);
}

// !--ABM,x,x,x,xxxxxxxxx,x,xx,s--s,x
// Count and number 1..9; sequential identifier 0..3; destination MMSI up to
// 999999999; channel 0..3; message 6 or 12; fill bits 0..5. An empty
// count, number, identifier or channel is refused.
bool ParseAbm(std::span<char> line, SentenceRecord& record) {
    EncapsulationBody& body = record.body.encapsulation;
    std::memset(&body, 0, sizeof body);
    if (!BeginFields(line, 8)) {
        return false;
    }
    const char* field = TakeField();
    if (!ReadSignedByte(field, body.sentenceCount, 0, 1, 9) || IsEmptyField(field)) {
        return false;
    }
    field = TakeField();
    if (!ReadSignedByte(field, body.sentenceNumber, 0, 1, 9) || IsEmptyField(field)) {
        return false;
    }
    field = TakeField();
    if (!ReadSignedByte(field, body.sequenceId, kSignedByteNotAvailable, 0, 3) ||
        IsEmptyField(field)) {
        return false;
    }
    field = TakeField();
    body.destination = PlainInteger<std::int32_t>(field);
    if (!InRange(field, 0, kMaxMmsi)) {
        return false;
    }
    field = TakeField();
    if (!ReadSignedByte(field, body.channel, kSignedByteNotAvailable, 0, 3) ||
        IsEmptyField(field)) {
        return false;
    }
    field = TakeField();
    const std::int64_t messageId = IsEmptyField(field) ? 0 : ReadInteger(field);
    body.messageId = static_cast<std::int8_t>(messageId);
    if ((messageId != 6 && messageId != 12) || !ReadPayload(TakeField(), body)) {
        return false;
    }
    const char* last = TakeLastField();
    return ReadFillBits(last, body) && last != nullptr;
}

// !--BBM,x,x,x,x,xx,s--s,x
// Count and number 0..9; sequential identifier 0..9, -128 when empty;
// channel and message any number; fill bits 0..5.
bool ParseBbm(std::span<char> line, SentenceRecord& record) {
    EncapsulationBody& body = record.body.encapsulation;
    std::memset(&body, 0, offsetof(EncapsulationBody, messageId) + 1);
    if (!BeginFields(line, 7)) {
        return false;
    }
    if (!ReadSignedByte(TakeField(), body.sentenceCount, 0, 0, 9) ||
        !ReadSignedByte(TakeField(), body.sentenceNumber, 0, 0, 9) ||
        !ReadSignedByte(TakeField(), body.sequenceId, kSignedByteNotAvailable, 0, 9)) {
        return false;
    }
    body.channel = PlainInteger<std::int8_t>(TakeField());
    body.messageId = PlainInteger<std::int8_t>(TakeField());
    if (!ReadPayload(TakeField(), body)) {
        return false;
    }
    const char* last = TakeLastField();
    return ReadFillBits(last, body) && last != nullptr;
}

// $--TXT,xx,xx,xx,c--c
// Count, number and identifier 1..99, -128 when empty; the text keeps 61
// characters.
bool ParseTxt(std::span<char> line, SentenceRecord& record) {
    TxtBody& body = record.body.txt;
    if (!BeginFields(line, 4)) {
        return false;
    }
    if (!ReadSignedByte(TakeField(), body.sentenceCount, kSignedByteNotAvailable, 1, 99) ||
        !ReadSignedByte(TakeField(), body.sentenceNumber, kSignedByteNotAvailable, 1, 99) ||
        !ReadSignedByte(TakeField(), body.textId, kSignedByteNotAvailable, 1, 99)) {
        return false;
    }
    const char* last = TakeLastField();
    ReadText(body.text, last, true);
    return last != nullptr;
}

// $--ABK,xxxxxxxxx,a,x.x,x,x   (channel: the letter minus 'A', -128 when empty)
bool ParseAbk(std::span<char> line, SentenceRecord& record) {
    AbkBody& body = record.body.abk;
    if (!BeginFields(line, 5)) {
        return false;
    }
    body.mmsi = PlainInteger<std::int32_t>(TakeField());
    const char* channel = TakeField();
    body.channel = IsEmptyField(channel) ? kSignedByteNotAvailable
                                         : static_cast<std::int8_t>(channel[0] - 'A');
    body.messageId = PlainInteger<std::uint8_t>(TakeField());
    body.messageSequence = PlainInteger<std::uint8_t>(TakeField());
    const char* last = TakeLastField();
    body.ackType = PlainInteger<std::uint8_t>(last);
    return last != nullptr;
}

// $--ACK,xxx   (1000 when empty)
bool ParseAck(std::span<char> line, SentenceRecord& record) {
    AckBody& body = record.body.ack;
    if (!BeginFields(line, 1)) {
        return false;
    }
    const char* last = TakeLastField();
    body.alarmId = IntegerOr<std::uint16_t>(last, kAlarmIdNotAvailable);
    return last != nullptr;
}

// $--ALR,hhmmss.ss,xxx,A,A,c--c   (the description is kept even when empty)
bool ParseAlr(std::span<char> line, SentenceRecord& record) {
    AlrBody& body = record.body.alr;
    if (!BeginFields(line, 5)) {
        return false;
    }
    char* field = ReadTime(TakeField(), body.utcTime);
    body.alarmNumber = PlainInteger<std::uint16_t>(field);
    body.condition = FirstCharacter(TakeField());
    body.ackState = FirstCharacter(TakeField());
    const char* last = TakeLastField();
    ReadText(body.description, last, true);
    return last != nullptr;
}

// $--ACA,x,llll.ll,a,yyyyy.yy,a,llll.ll,a,yyyyy.yy,a,x,xxxx,x,xxxx,x,x,x,a,x,hhmmss.ss
// Integers read 0 when empty.
bool ParseAca(std::span<char> line, SentenceRecord& record) {
    AcaBody& body = record.body.aca;
    if (!BeginFields(line, 19)) {
        return false;
    }
    body.sequenceNumber = PlainInteger<std::uint8_t>(TakeField());
    char* field = ReadPosition(TakeField(), body.northEast);
    field = ReadPosition(field, body.southWest);
    body.zoneSize = PlainInteger<std::uint8_t>(field);
    body.channelA = PlainInteger<std::uint16_t>(TakeField());
    body.bandwidthA = PlainInteger<std::uint8_t>(TakeField());
    body.channelB = PlainInteger<std::uint16_t>(TakeField());
    body.bandwidthB = PlainInteger<std::uint8_t>(TakeField());
    body.txRxMode = PlainInteger<std::uint8_t>(TakeField());
    body.powerLevel = PlainInteger<std::uint8_t>(TakeField());
    body.source = FirstCharacter(TakeField());
    body.inUse = PlainInteger<std::uint8_t>(TakeField());
    char* last = TakeLastField();
    ReadTime(last, body.inUseTime);
    return last != nullptr;
}

// $--ACS,x,xxxxxxxxx,hhmmss.ss,xx,xx,xxxx   (integers read 0 when empty)
bool ParseAcs(std::span<char> line, SentenceRecord& record) {
    AcsBody& body = record.body.acs;
    if (!BeginFields(line, 6)) {
        return false;
    }
    body.sequenceNumber = PlainInteger<std::uint8_t>(TakeField());
    body.mmsi = PlainInteger<std::int32_t>(TakeField());
    char* field = ReadTime(TakeField(), body.utcTime);
    body.day = PlainInteger<std::uint8_t>(field);
    body.month = PlainInteger<std::uint8_t>(TakeField());
    const char* last = TakeLastField();
    body.year = PlainInteger<std::uint16_t>(last);
    return last != nullptr;
}

// $--SSD,c--c,c--c,xxx,xxx,xx,xx,c,aa
// Call sign and name the empty text when empty; references 512 (A, B) and
// 64 (C, D), DTE 2 when empty; the source identifier kept even when empty.
bool ParseSsd(std::span<char> line, SentenceRecord& record) {
    SsdBody& body = record.body.ssd;
    if (!BeginFields(line, 8)) {
        return false;
    }
    ReadText(body.callSign, TakeField(), false);
    ReadText(body.name, TakeField(), false);
    body.refA = IntegerOr<std::uint16_t>(TakeField(), kSsdReferenceNotAvailable);
    body.refB = IntegerOr<std::uint16_t>(TakeField(), kSsdReferenceNotAvailable);
    body.refC = IntegerOr<std::uint8_t>(TakeField(), kSsdShortReferenceNotAvailable);
    body.refD = IntegerOr<std::uint8_t>(TakeField(), kSsdShortReferenceNotAvailable);
    body.dte = IntegerOr<std::uint8_t>(TakeField(), kDteNotAvailable);
    const char* last = TakeLastField();
    ReadText(body.sourceId, last, true);
    return last != nullptr;
}

// $--VSD,x.x,x.x,x.x,c--c,hhmmss.ss,xx,xx,x.x,x.x
// Ship type 256 (else the low 8 bits), draught -100000, persons 8192, ETA
// day 32, month 13, status 128 when empty; destination the empty text.
bool ParseVsd(std::span<char> line, SentenceRecord& record) {
    VsdBody& body = record.body.vsd;
    if (!BeginFields(line, 9)) {
        return false;
    }
    const char* field = TakeField();
    body.shipType = IsEmptyField(field) ? kShipTypeNotAvailable
                                        : static_cast<std::uint16_t>(ReadInteger(field) & 0xFF);
    body.draught = ReadFloatOr(TakeField(), kRealNotAvailable);
    body.personsOnBoard = IntegerOr<std::uint16_t>(TakeField(), kPersonsNotAvailable);
    ReadText(body.destination, TakeField(), false);
    field = ReadTime(TakeField(), body.eta);
    body.etaDay = IntegerOr<std::uint8_t>(field, kEtaDayNotAvailable);
    body.etaMonth = IntegerOr<std::uint8_t>(TakeField(), kEtaMonthNotAvailable);
    body.navStatus = IntegerOr<std::uint8_t>(TakeField(), kNavStatusNotAvailable);
    const char* last = TakeLastField();
    body.regionalFlags = PlainInteger<std::uint8_t>(last);
    return last != nullptr;
}

// $--AIQ,Smg,x   (any first field but Smg is refused)
bool ParseAiq(std::span<char> line, SentenceRecord& record) {
    AiqBody& body = record.body.aiq;
    if (!BeginFields(line, 2)) {
        return false;
    }
    const char* asked = TakeField();
    if (asked == nullptr || std::strcmp(asked, "Smg") != 0) {
        return false;
    }
    const char* last = TakeLastField();
    body.number = PlainInteger<std::uint8_t>(last);
    return last != nullptr;
}

// $--Smg,c--c,x   (the text kept even when empty, cut to 79 characters)
bool ParseSmg(std::span<char> line, SentenceRecord& record) {
    SmgBody& body = record.body.smg;
    if (!BeginFields(line, 2)) {
        return false;
    }
    ReadText(body.text, TakeField(), true);
    const char* last = TakeLastField();
    body.number = PlainInteger<std::uint8_t>(last);
    return last != nullptr;
}

}  // namespace tideload
