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

bool IsNumber(FieldKind kind) {
    switch (kind) {
        case FieldKind::Char:
        case FieldKind::Int8:
        case FieldKind::UInt8:
        case FieldKind::Int16:
        case FieldKind::UInt16:
        case FieldKind::Int32:
        case FieldKind::UInt32:
        case FieldKind::Float:
            return true;
        case FieldKind::Text:
        case FieldKind::Hex:
        case FieldKind::Record:
            return false;
    }
    return false;
}

std::string_view WithoutTrailingBlanks(std::string_view text) {
    const std::size_t last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
}

void WritePlainText(JsonWriter& out, const FieldDesc& field, std::string_view text) {
    if (!field.trimmed && !field.blanksTrimmed) {
        out.String(text);
        return;
    }
    const std::string_view trimmed =
        field.trimmed ? TrimmedText(text) : WithoutTrailingBlanks(text);
    if (trimmed.empty()) {
        out.Null();
    } else {
        out.String(trimmed);
    }
}

// What a reader leaves in a one-character member for an empty field: a
// space (the filling of empty fields), 0 or -128, by the sentence.
bool IsEmptyCharacter(char character) {
    return character == ' ' || character == '\0' || character == static_cast<char>(-128);
}

void WritePlainChar(JsonWriter& out, char character) {
    if (IsEmptyCharacter(character)) {
        out.Null();
    } else {
        out.String({&character, 1});
    }
}

void WriteElement(JsonWriter& out, const FieldDesc& field, const unsigned char* at, JsonForm form) {
    if (form == JsonForm::Plain && field.kind == FieldKind::Char) {
        WritePlainChar(out, Read<char>(at));
        return;
    }
    if (form == JsonForm::Plain && IsNumber(field.kind)) {
        const double value = NumericValue(field, at);
        if (IsNotAvailable(field, value)) {
            out.Null();
            return;
        }
        if (field.scale != 0) {
            out.Float(static_cast<float>(value * field.scale));
            return;
        }
    }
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
            WriteFields(out, at, field.elementSize, field.members, form);
            out.EndObject();
            return;
        case FieldKind::Text: {
            const std::string_view text =
                BoundedText(reinterpret_cast<const char*>(at), field.count);
            if (form == JsonForm::Plain) {
                WritePlainText(out, field, text);
            } else {
                out.String(text);
            }
            return;
        }
        case FieldKind::Hex:
            out.Hex(at, field.count);
            return;
    }
}

void WriteValue(JsonWriter& out, const FieldDesc& field, const unsigned char* at, JsonForm form) {
    if (field.count == 1 || IsWholeMember(field)) {
        WriteElement(out, field, at, form);
    } else {
        out.BeginArray();
        for (std::size_t i = 0; i < field.count; ++i) {
            WriteElement(out, field, at + i * field.elementSize, form);
        }
        out.EndArray();
    }
}

std::size_t FieldBytes(const FieldDesc& field) {
    return IsWholeMember(field) ? field.count : field.count * field.elementSize;
}

}  // namespace

void WriteFields(JsonWriter& out, const unsigned char* base, std::size_t size,
                 std::span<const FieldDesc> fields, JsonForm form) {
    for (const FieldDesc& field : fields) {
        if (field.offset + FieldBytes(field) > size) {
            continue;
        }
        if (form == JsonForm::Plain && field.plainWriter != nullptr) {
            field.plainWriter(out, field, base + field.offset);
            continue;
        }
        out.Key(field.JsonName(form));
        WriteValue(out, field, base + field.offset, form);
    }
}

double NumericValue(const FieldDesc& field, const unsigned char* at) {
    switch (field.kind) {
        case FieldKind::Char:
            return Read<char>(at);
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
            return Read<float>(at);
        case FieldKind::Text:
        case FieldKind::Hex:
        case FieldKind::Record:
            break;
    }
    return 0;
}

bool IsNotAvailable(const FieldDesc& field, double value) {
    switch (field.nullWhen) {
        case NullWhen::Never:
            return false;
        case NullWhen::Equal:
            return value == field.nullValue;
        case NullWhen::AtLeast:
            return value >= field.nullValue;
        case NullWhen::Outside:
            return value > field.nullValue || value < -field.nullValue;
    }
    return false;
}

std::string_view TrimmedText(std::string_view text) {
    const std::size_t last = text.find_last_not_of("@ ");
    return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
}

std::string_view BoundedText(const char* text, std::size_t capacity) {
    return {text, strnlen(text, capacity)};
}

void WriteTime(JsonWriter& out, unsigned hour, unsigned minute, unsigned second,
               unsigned hundredths) {
    if (hour > 23 || minute > 59 || second > 59 || hundredths > 99) {
        out.Null();
        return;
    }
    out.BeginObject();
    out.Key("hour");
    out.Int(hour);
    out.Key("minute");
    out.Int(minute);
    out.Key("second");
    out.Int(second);
    out.Key("hundredths");
    out.Int(hundredths);
    out.EndObject();
}

void WriteDate(JsonWriter& out, int year, int month, int day) {
    if (year <= 0 || month < 1 || month > 12 || day < 1 || day > 31) {
        out.Null();
        return;
    }
    out.BeginObject();
    out.Key("year");
    out.Int(year);
    out.Key("month");
    out.Int(month);
    out.Key("day");
    out.Int(day);
    out.EndObject();
}

void WriteTimeOfDayField(JsonWriter& out, const FieldDesc& field, const unsigned char* at) {
    const auto time = Read<TimeOfDay>(at);
    out.Key(field.JsonName(JsonForm::Plain));
    WriteTime(out, time.hour, time.minute, time.second, time.hundredths);
}

void WriteCalendarDateField(JsonWriter& out, const FieldDesc& field, const unsigned char* at) {
    const auto date = Read<CalendarDate>(at);
    out.Key(field.JsonName(JsonForm::Plain));
    WriteDate(out, date.year, date.month, date.day);
}

void WriteNoMembers(JsonWriter&, const FieldDesc&, const unsigned char*) {}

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
