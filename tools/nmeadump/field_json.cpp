#include "field_json.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace tideload::nmeadump {

namespace {

template <class T>
T Read(const unsigned char* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

Json ElementValue(const FieldDesc& field, const unsigned char* at) {
    switch (field.kind) {
        case FieldKind::Char:
            return CharValue(Read<char>(at));
        case FieldKind::Int8:
            return Read<std::int8_t>(at);
        case FieldKind::UInt8:
            return Read<std::uint8_t>(at);
        case FieldKind::Int16:
            return Read<std::int16_t>(at);
        case FieldKind::UInt16:
            return Read<std::uint16_t>(at);
        case FieldKind::Int32:
            return Read<std::int32_t>(at);
        case FieldKind::UInt32:
            return Read<std::uint32_t>(at);
        case FieldKind::Float:
            return ShortestDouble(Read<float>(at));
        case FieldKind::Record: {
            Json nested = Json::object();
            WriteFields(nested, at, field.elementSize, field.members);
            return nested;
        }
        case FieldKind::Text:
        case FieldKind::Hex:
            break;
    }
    return nullptr;
}

Json FieldValue(const FieldDesc& field, const unsigned char* at) {
    if (field.kind == FieldKind::Text) {
        return BoundedText(reinterpret_cast<const char*>(at), field.count);
    }
    if (field.kind == FieldKind::Hex) {
        return HexText(at, field.count);
    }
    if (field.count == 1) {
        return ElementValue(field, at);
    }
    Json array = Json::array();
    for (std::size_t i = 0; i < field.count; ++i) {
        array.push_back(ElementValue(field, at + i * field.elementSize));
    }
    return array;
}

std::size_t FieldBytes(const FieldDesc& field) {
    return field.kind == FieldKind::Text || field.kind == FieldKind::Hex
               ? field.count
               : field.count * field.elementSize;
}

}  // namespace

void WriteFields(Json& object, const unsigned char* base, std::size_t size,
                 std::span<const FieldDesc> fields) {
    for (const FieldDesc& field : fields) {
        if (field.offset + FieldBytes(field) > size) {
            continue;
        }
        object[field.name] = FieldValue(field, base + field.offset);
    }
}

std::string HexText(const unsigned char* bytes, std::size_t count) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 0x0F]);
    }
    return text;
}

double ShortestDouble(float value) {
    if (!std::isfinite(value)) {
        return static_cast<double>(value);
    }
    char digits[32];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    double widened = static_cast<double>(value);
    std::from_chars(digits, written.ptr, widened);
    return widened;
}

std::string BoundedText(const char* text, std::size_t capacity) {
    return std::string(text, strnlen(text, capacity));
}

Json CharValue(char character) {
    if (character == '\0') {
        return "";
    }
    if (character >= ' ' && character <= '~') {
        return std::string(1, character);
    }
    return static_cast<int>(character);
}

}  // namespace tideload::nmeadump
