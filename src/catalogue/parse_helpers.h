#pragma once

// Field readers shared by the navigation and AIS parsers. Every reader takes
// the field text NextField handed out and accepts nullptr, which reads as an
// empty field (as the shared readers of field_codecs.h do): a missing field
// also means that the sentence's last field is missing, since the tokenizer
// gives nothing more once it ran out, and the parser rejects the sentence on
// that.

#include <cstddef>
#include <cstdint>
#include <span>

#include "sentence/field_codecs.h"
#include "sentence/framing.h"

namespace tideload {

// Checks the number of data fields of the line (the characters before its
// NUL) and steps over the address field.
bool BeginFields(std::span<char> line, int dataFieldCount);

// The next data field: "," between fields, "*" after the last one.
inline char* TakeField() {
    return NextField(nullptr, ",");
}
inline char* TakeLastField() {
    return NextField(nullptr, "*");
}

// The first character of a field; a space for an empty one.
char FirstCharacter(const char* field);

// Integer fields, returned by value: body fields are packed, and a
// reference to a packed field of more than one byte may be misaligned.

// The field's number cut to the width of T, or the sentinel when empty.
template <typename T>
T IntegerOr(const char* field, T sentinel) {
    return IsEmptyField(field) ? sentinel : static_cast<T>(ReadInteger(field));
}

// Without a sentinel: an empty field reads as 0.
template <typename T>
T PlainInteger(const char* field) {
    return IsEmptyField(field) ? T{0} : static_cast<T>(ReadInteger(field));
}

// True when the field is empty or its number lies in [low, high]. The
// number is checked as written, before it is cut to the field's width, so
// that 268 satellites are refused rather than read as 12.
bool InRange(const char* field, std::int64_t low, std::int64_t high);

// A signed byte field (a byte is never misaligned, so it is passed by
// reference): the sentinel when empty, else the number; InRange's answer.
bool ReadSignedByte(const char* field, std::int8_t& out, std::int8_t sentinel, std::int64_t low,
                    std::int64_t high);

// A system or signal identifier (one hexadecimal digit, either case): its
// value, 0 when the field is empty, absent or not such a digit.
std::uint8_t HexDigitOrZero(const char* field);

// A real field with a sentinel for an empty field.
float ReadFloatOr(const char* field, float sentinel);

// A real field without a sentinel: an empty field reads as 0.
float ReadPlainFloat(const char* field);

// Copies a field into a text of the given room, cut to room - 1 characters,
// the rest of the room zero. An empty field is copied as its single space
// unless emptyAsBlank is false, when it gives the empty text. False when
// the field had to be cut.
bool CopyTextField(char* dest, std::size_t room, const char* field, bool emptyAsBlank);

}  // namespace tideload
