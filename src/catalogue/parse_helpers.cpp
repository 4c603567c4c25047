#include "catalogue/parse_helpers.h"

#include <cstring>

#include "sentence/framing.h"

namespace tideload {

bool BeginFields(std::span<char> line, int dataFieldCount) {
    return HasFieldCount(line.data(), line.size(), dataFieldCount) &&
           NextField(line.data(), ",") != nullptr;
}

char FirstCharacter(const char* field) {
    return field == nullptr ? ' ' : field[0];
}

bool InRange(const char* field, std::int64_t low, std::int64_t high) {
    if (IsEmptyField(field)) {
        return true;
    }
    const std::int64_t value = ReadInteger(field);
    return value >= low && value <= high;
}

bool ReadSignedByte(const char* field, std::int8_t& out, std::int8_t sentinel, std::int64_t low,
                    std::int64_t high) {
    if (IsEmptyField(field)) {
        out = sentinel;
        return true;
    }
    const std::int64_t value = ReadInteger(field);
    out = static_cast<std::int8_t>(value);
    return value >= low && value <= high;
}

std::uint8_t HexDigitOrZero(const char* field) {
    if (IsEmptyField(field)) {
        return 0;
    }
    const char c = field[0];
    if (c >= '0' && c <= '9') {
        return static_cast<std::uint8_t>(c - '0');
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<std::uint8_t>(c - 'A' + 10);
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<std::uint8_t>(c - 'a' + 10);
    }
    return 0;
}

float ReadFloatOr(const char* field, float sentinel) {
    return IsEmptyField(field) ? sentinel : ReadFloat(field);
}

float ReadPlainFloat(const char* field) {
    return IsEmptyField(field) ? 0.0F : ReadFloat(field);
}

bool CopyTextField(char* dest, std::size_t room, const char* field, bool emptyAsBlank) {
    std::memset(dest, 0, room);
    if (field == nullptr || (!emptyAsBlank && IsEmptyField(field))) {
        return true;
    }
    return CopyField(dest, room, field);
}

}  // namespace tideload
