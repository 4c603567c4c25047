#include "field_json.h"

#include <cstring>

namespace tideload::nmeadump {

namespace {

template <class T>
T Read(const unsigned char* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// Text and Hex are whole members: count is their length in bytes.
bool IsWholeMember(const FieldDesc& field) {
    return field.kind == FieldKind::Text || field.kind == FieldKind::Hex;
}

void WriteElement(JsonWriter& out, const FieldDesc& field, const unsigned char* at) {
    switch (field.kind) {
        case FieldKind::Char:
            WriteChar(out, Read<char>(at));
            return;
        case FieldKind::Int8:
            out.Int(Read<std::int8_t>(at));
            return;
        case FieldKind::UInt8:
            out.Int(Read<std::uint8_t>(at));
            return;
        case FieldKind::Int16:
            out.Int(Read<std::int16_t>(at));
            return;
        case FieldKind::UInt16:
            out.Int(Read<std::uint16_t>(at));
            return;
        case FieldKind::Int32:
            out.Int(Read<std::int32_t>(at));
            return;
        case FieldKind::UInt32:
            out.Int(Read<std::uint32_t>(at));
            return;
        case FieldKind::Float:
            out.Float(Read<float>(at));
            return;
        case FieldKind::Record:
            out.BeginObject();
            WriteFields(out, at, field.elementSize, field.members);
            out.EndObject();
            return;
        case FieldKind::Text:
            out.String(BoundedText(reinterpret_cast<const char*>(at), field.count));
            return;
        case FieldKind::Hex:
            out.Hex(at, field.count);
            return;
    }
}

void WriteValue(JsonWriter& out, const FieldDesc& field, const unsigned char* at) {
    if (field.count == 1 || IsWholeMember(field)) {
        WriteElement(out, field, at);
    } else {
        out.BeginArray();
        for (std::size_t i = 0; i < field.count; ++i) {
            WriteElement(out, field, at + i * field.elementSize);
        }
        out.EndArray();
    }
}

std::size_t FieldBytes(const FieldDesc& field) {
    return IsWholeMember(field) ? field.count : field.count * field.elementSize;
}

}  // namespace

void WriteFields(JsonWriter& out, const unsigned char* base, std::size_t size,
                 std::span<const FieldDesc> fields) {
    for (const FieldDesc& field : fields) {
        if (field.offset + FieldBytes(field) > size) {
            continue;
        }
        out.Key(field.name);
        WriteValue(out, field, base + field.offset);
    }
}

std::string_view BoundedText(const char* text, std::size_t capacity) {
    return {text, strnlen(text, capacity)};
}

void WriteChar(JsonWriter& out, char character) {
    if (character == '\0') {
        out.String("");
    } else if (character >= ' ' && character <= '~') {
        out.String({&character, 1});
    } else {
        out.Int(character);
    }
}

}  // namespace tideload::nmeadump
