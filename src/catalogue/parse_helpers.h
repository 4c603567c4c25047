#pragma once

// Field readers shared by the navigation and AIS parsers. Every reader takes
// the field text NextField handed out and accepts nullptr, which reads as an
// empty field (as the shared readers of field_codecs.h do): a missing field
// also means that the sentence's last field is missing, since the tokenizer
// gives nothing more once it ran out, and the parser rejects the sentence on
// that.

#include <cstddef>
#include <cstdint>

#include "sentence/field_codecs.h"

namespace tideload {

// Checks the number of data fields and steps over the address field.
bool BeginFields(char* line, int dataFieldCount);

// The next data field: "," between fields, "*" after the last one.
char* TakeField();
char* TakeLastField();

// The first character of a field; a space for an empty one.
char FirstCharacter(const char* field);

// An integer field cut to the width of T: the sentinel when empty, else the
// number. True when the field was empty or its number lies in [low, high];
// the range is checked on the number as written, so a value that only fits
// after cutting (268 satellites as 12) is still refused.
template <typename T>
bool ReadRangedInteger(const char* field, T& out, T sentinel, std::int64_t low, std::int64_t high) {
    if (IsEmptyField(field)) {
        out = sentinel;
        return true;
    }
    const std::int64_t value = ReadInteger(field);
    out = static_cast<T>(value);
    return value >= low && value <= high;
}

// An integer field with a sentinel and no range.
template <typename T>
void ReadIntegerOr(const char* field, T& out, T sentinel) {
    out = IsEmptyField(field) ? sentinel : static_cast<T>(ReadInteger(field));
}

// An integer field without a sentinel: an empty field reads as 0.
template <typename T>
void ReadPlainInteger(const char* field, T& out) {
    out = IsEmptyField(field) ? T{0} : static_cast<T>(ReadInteger(field));
}

// A real field with a sentinel for an empty field.
float ReadFloatOr(const char* field, float sentinel);

// A real field without a sentinel: an empty field reads as 0.
float ReadPlainFloat(const char* field);

// Copies a field into a text of the given room, cut to room - 1 characters,
// the rest of the room zero. An empty field is copied as its single space
// unless emptyAsBlank is false, when it gives the empty text.
void CopyTextField(char* dest, std::size_t room, const char* field, bool emptyAsBlank);

}  // namespace tideload
