#include "catalogue/dsc.h"

#include <cstddef>
#include <cstring>

#include "catalogue/parse_helpers.h"

namespace tideload {

namespace {

// The fields of DSE before its data sets.
constexpr int kDseHeadFields = 4;

// A two-digit code: 255 when empty; false when outside 0..99.
bool ReadCode(const char* field, std::uint8_t& code) {
    code = IntegerOr<std::uint8_t>(field, kDscCodeNotAvailable);
    return InRange(field, 0, 99);
}

// A number kept as its digits, the empty text when empty; false when it is
// longer than the room (a longer address or telephone number is not one).
template <std::size_t Room>
bool ReadDigits(char (&dest)[Room], const char* field) {
    return CopyTextField(dest, Room, field, false);
}

}  // namespace

// $--DSC,xx,xxxxxxxxxx,xx,xx,xx,x.x,x.x,xxxxxxxxxx,xx,a[,a]
// Format specifier, address (an MMSI and 0, or a geographic area), category,
// nature of distress or first telecommand, type of communication or second
// telecommand, position or channel/frequency, time or telephone number, MMSI
// of the ship in distress, nature of distress, acknowledgement (R request,
// B acknowledgement, S neither), expansion indicator (E: a DSE follows;
// older radios leave the field out). Codes 0..99, 255 when empty; numbers
// the empty text when empty and refused when longer than their room.
bool ParseDsc(std::span<char> line, SentenceRecord& record) {
    DscBody& body = record.body.dsc;
    if (!BeginFields(line, 11)) {
        return false;
    }
    if (!ReadCode(TakeField(), body.formatSpecifier) || !ReadDigits(body.address, TakeField()) ||
        !ReadCode(TakeField(), body.category) || !ReadCode(TakeField(), body.firstTelecommand) ||
        !ReadCode(TakeField(), body.secondTelecommand) ||
        !ReadDigits(body.positionOrChannel, TakeField()) ||
        !ReadDigits(body.timeOrTelephone, TakeField()) ||
        !ReadDigits(body.distressMmsi, TakeField()) ||
        !ReadCode(TakeField(), body.natureOfDistress)) {
        return false;
    }
    body.acknowledgement = FirstCharacter(TakeField());
    const char* last = TakeLastField();
    body.expansion = FirstCharacter(last);
    return last != nullptr;
}

// $--DSE,x,x,a,xxxxxxxxxx,xx,c--c[,xx,c--c ...]
// Total sentences and sentence number 1..9 (-128 when empty), query/reply
// flag (Q query, R reply, A automatic), vessel MMSI (ten digits), then one to
// four pairs of data set code (0..99, 255 when empty) and data. More pairs,
// or data of more than kDseDataRoom - 1 characters in all, are refused.
bool ParseDse(std::span<char> line, SentenceRecord& record) {
    DseBody& body = record.body.dse;
    const int count = FieldCount(line.data(), line.size());
    const int sets = (count - kDseHeadFields) / 2;
    if (count < kDseHeadFields + 2 || (count - kDseHeadFields) % 2 != 0 || sets > kDseDataSetMax ||
        NextField(line.data(), ",") == nullptr) {
        return false;
    }
    std::memset(&body, 0, sizeof body);
    std::memset(body.codes, kDscCodeNotAvailable, sizeof body.codes);
    if (!ReadSignedByte(TakeField(), body.sentenceCount, kSignedByteNotAvailable, 1, 9) ||
        !ReadSignedByte(TakeField(), body.sentenceNumber, kSignedByteNotAvailable, 1, 9)) {
        return false;
    }
    body.queryReply = FirstCharacter(TakeField());
    if (!ReadDigits(body.mmsi, TakeField())) {
        return false;
    }
    body.dataSetCount = static_cast<std::uint8_t>(sets);
    std::size_t used = 0;
    for (int i = 0; i < sets; ++i) {
        if (!ReadCode(TakeField(), body.codes[i])) {
            return false;
        }
        const char* data = i + 1 < sets ? TakeField() : TakeLastField();
        if (data == nullptr) {
            return false;
        }
        const std::size_t length = IsEmptyField(data) ? 0 : std::strlen(data);
        // One place stays zero, so the texts end within the room.
        if (used + length >= sizeof body.data) {
            return false;
        }
        std::memcpy(body.data + used, data, length);
        body.dataLengths[i] = static_cast<std::uint8_t>(length);
        used += length;
    }
    return true;
}

}  // namespace tideload
