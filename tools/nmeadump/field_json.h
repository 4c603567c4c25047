#pragma once

// Field tables for writing packed records as JSON: one row per member with
// its name, offset and kind, all worked out by the compiler from the struct
// itself (NMEADUMP_FIELD), so a table cannot drift from its record. The
// writer reads every value with memcpy from the record's bytes, which keeps
// misaligned packed members safe.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

#include "json/json_writer.h"
#include "sentence/field_codecs.h"

namespace tideload::nmeadump {

enum class FieldKind : std::uint8_t {
    Char,  // one character: a text of it when printable, "" for 0, else its code;
           // in the plain form a text of it, null for an empty field (a space,
           // 0 or -128)
    Text,  // NUL-terminated within the member's size
    Int8,
    UInt8,
    Int16,
    UInt16,
    Int32,
    UInt32,
    Float,
    Hex,     // bytes as one upper-case hexadecimal text
    Record,  // a nested struct with its own table
};

// Plain: what a reader of the field expects (not available as null, units,
// trimmed texts, packed values split). Raw: the record's values as they
// stand, for people debugging a device.
enum class JsonForm : std::uint8_t { Plain, Raw };

enum class NullWhen : std::uint8_t {
    Never,
    Equal,    // the value equals nullValue
    AtLeast,  // the value is nullValue or more
    Outside,  // the value's magnitude is more than nullValue
};

struct FieldDesc;

// Writes a field in the plain form in its own way: its members (one or
// more, or none), keys included. `at` is the member's first byte.
using PlainWriter = void (*)(JsonWriter& out, const FieldDesc& field, const unsigned char* at);

struct FieldDesc {
    const char* name;
    std::size_t offset;
    FieldKind kind;
    std::size_t count;                   // array elements (characters for Text); 1 for a scalar
    std::size_t elementSize;             // bytes of one element
    std::span<const FieldDesc> members;  // Record only

    // The rest applies to the plain form only.
    const char* plainName = nullptr;  // the JSON name when it is not the member's
    NullWhen nullWhen = NullWhen::Never;
    double nullValue = 0;        // of each element; see NullWhen
    double scale = 0;            // non-zero: a number written as value * scale
    bool trimmed = false;        // Text: '@' padding and trailing blanks dropped, empty as null
    bool blanksTrimmed = false;  // Text: trailing blanks dropped, empty as null, '@' kept
    PlainWriter plainWriter = nullptr;

    // Builders for table rows: NMEADUMP_FIELD(Record, heading).NullAt(511).
    constexpr FieldDesc Named(const char* jsonName) const {
        FieldDesc field = *this;
        field.plainName = jsonName;
        return field;
    }
    constexpr FieldDesc NullAt(double value) const { return WithNull(NullWhen::Equal, value); }
    constexpr FieldDesc NullFrom(double value) const { return WithNull(NullWhen::AtLeast, value); }
    constexpr FieldDesc NullBeyond(double magnitude) const {
        return WithNull(NullWhen::Outside, magnitude);
    }
    constexpr FieldDesc Scaled(double factor) const {
        FieldDesc field = *this;
        field.scale = factor;
        return field;
    }
    constexpr FieldDesc Trimmed() const {
        FieldDesc field = *this;
        field.trimmed = true;
        return field;
    }
    // For the texts of sentences, where '@' is a character like any other
    // and an empty field may be kept as a space.
    constexpr FieldDesc BlanksTrimmed() const {
        FieldDesc field = *this;
        field.blanksTrimmed = true;
        return field;
    }
    constexpr FieldDesc WrittenBy(PlainWriter writer) const {
        FieldDesc field = *this;
        field.plainWriter = writer;
        return field;
    }

    const char* JsonName(JsonForm form) const {
        return form == JsonForm::Plain && plainName != nullptr ? plainName : name;
    }

  private:
    constexpr FieldDesc WithNull(NullWhen when, double value) const {
        FieldDesc field = *this;
        field.nullWhen = when;
        field.nullValue = value;
        return field;
    }
};

// Kind and nested table of a member's element type; the primary template is
// left undefined so a member of an unlisted type fails to compile.
template <class T>
struct FieldTraits;

#define NMEADUMP_SCALAR_TRAIT(Type, Kind)                         \
    template <>                                                   \
    struct FieldTraits<Type> {                                    \
        static constexpr FieldKind kind = FieldKind::Kind;        \
        static constexpr std::span<const FieldDesc> members = {}; \
    }

NMEADUMP_SCALAR_TRAIT(char, Char);
NMEADUMP_SCALAR_TRAIT(std::int8_t, Int8);
NMEADUMP_SCALAR_TRAIT(std::uint8_t, UInt8);
NMEADUMP_SCALAR_TRAIT(std::int16_t, Int16);
NMEADUMP_SCALAR_TRAIT(std::uint16_t, UInt16);
NMEADUMP_SCALAR_TRAIT(std::int32_t, Int32);
NMEADUMP_SCALAR_TRAIT(std::uint32_t, UInt32);
NMEADUMP_SCALAR_TRAIT(float, Float);

#undef NMEADUMP_SCALAR_TRAIT

// The plain writer a type's traits name for every scalar member of it (a
// time or date written whole or as null), or none.
template <class T>
constexpr PlainWriter TraitPlainWriter() {
    if constexpr (requires { FieldTraits<T>::plainWriter; }) {
        return FieldTraits<T>::plainWriter;
    } else {
        return nullptr;
    }
}

template <class Member>
constexpr FieldDesc MakeField(const char* name, std::size_t offset) {
    using Element = std::remove_all_extents_t<Member>;
    static_assert(std::rank_v<Member> <= 1, "one-dimensional arrays only");
    constexpr std::size_t count = std::is_array_v<Member> ? std::extent_v<Member> : 1;
    if constexpr (std::is_array_v<Member> && std::is_same_v<Element, char>) {
        return FieldDesc{name, offset, FieldKind::Text, count, 1, {}};
    } else if constexpr (std::is_array_v<Member>) {
        return FieldDesc{name,  offset,          FieldTraits<Element>::kind,
                         count, sizeof(Element), FieldTraits<Element>::members};
    } else {
        FieldDesc field{name,  offset,          FieldTraits<Element>::kind,
                        count, sizeof(Element), FieldTraits<Element>::members};
        field.plainWriter = TraitPlainWriter<Element>();
        return field;
    }
}

// A byte array written as one hexadecimal text.
template <class Member>
constexpr FieldDesc MakeHexField(const char* name, std::size_t offset) {
    static_assert(std::is_same_v<std::remove_all_extents_t<Member>, std::uint8_t>);
    return FieldDesc{name, offset, FieldKind::Hex, sizeof(Member), 1, {}};
}

// A signed byte that holds a letter (a channel as received).
template <class Member>
constexpr FieldDesc MakeLetterField(const char* name, std::size_t offset) {
    static_assert(std::is_same_v<Member, std::int8_t>);
    return FieldDesc{name, offset, FieldKind::Char, 1, 1, {}};
}

// The row of one member; its JSON name is the member's name in the code.
#define NMEADUMP_FIELD(Record, member) \
    ::tideload::nmeadump::MakeField<decltype(Record::member)>(#member, offsetof(Record, member))
#define NMEADUMP_HEX_FIELD(Record, member) \
    ::tideload::nmeadump::MakeHexField<decltype(Record::member)>(#member, offsetof(Record, member))
#define NMEADUMP_LETTER_FIELD(Record, member)                                \
    ::tideload::nmeadump::MakeLetterField<decltype(Record::member)>(#member, \
                                                                    offsetof(Record, member))

// Beyond 90 and 180 degrees (91 and 181 as the reader leaves them) a
// position's halves are not available.
inline constexpr FieldDesc kPositionFields[] = {
    NMEADUMP_FIELD(Position, latitude).NullBeyond(90),
    NMEADUMP_FIELD(Position, longitude).NullBeyond(180),
};

inline constexpr FieldDesc kTimeOfDayFields[] = {
    NMEADUMP_FIELD(TimeOfDay, hour),
    NMEADUMP_FIELD(TimeOfDay, minute),
    NMEADUMP_FIELD(TimeOfDay, second),
    NMEADUMP_FIELD(TimeOfDay, hundredths),
};

inline constexpr FieldDesc kCalendarDateFields[] = {
    NMEADUMP_FIELD(CalendarDate, year),
    NMEADUMP_FIELD(CalendarDate, month),
    NMEADUMP_FIELD(CalendarDate, day),
};

// A time of day as one object {hour, minute, second, hundredths}, null
// when any part lies outside its range (24:60:60 is how the reader marks an
// empty field); a value of a member's table row.
void WriteTime(JsonWriter& out, unsigned hour, unsigned minute, unsigned second,
               unsigned hundredths);

// A date as one object {year, month, day}, null when the year is 0 or the
// month or day lies outside its range (0 marks an empty field).
void WriteDate(JsonWriter& out, int year, int month, int day);

// Plain writers of a TimeOfDay and a CalendarDate member, as its traits
// name them: the member's name and WriteTime's or WriteDate's value.
void WriteTimeOfDayField(JsonWriter& out, const FieldDesc& field, const unsigned char* at);
void WriteCalendarDateField(JsonWriter& out, const FieldDesc& field, const unsigned char* at);

// A plain writer that writes nothing: for a member another row's writer
// covers (the month and day of a date written whole by the year's row).
void WriteNoMembers(JsonWriter& out, const FieldDesc& field, const unsigned char* at);

template <>
struct FieldTraits<Position> {
    static constexpr FieldKind kind = FieldKind::Record;
    static constexpr std::span<const FieldDesc> members = kPositionFields;
};

template <>
struct FieldTraits<TimeOfDay> {
    static constexpr FieldKind kind = FieldKind::Record;
    static constexpr std::span<const FieldDesc> members = kTimeOfDayFields;
    static constexpr PlainWriter plainWriter = WriteTimeOfDayField;
};

template <>
struct FieldTraits<CalendarDate> {
    static constexpr FieldKind kind = FieldKind::Record;
    static constexpr std::span<const FieldDesc> members = kCalendarDateFields;
    static constexpr PlainWriter plainWriter = WriteCalendarDateField;
};

// Writes every field of the table as a member of the open object, reading
// the record that starts at base (size bytes; a field reaching past it is
// left out).
void WriteFields(JsonWriter& out, const unsigned char* base, std::size_t size,
                 std::span<const FieldDesc> fields, JsonForm form);

// One element of a scalar field as a number, for rules and plain writers.
double NumericValue(const FieldDesc& field, const unsigned char* at);

// Whether the element's value means "not available" by the field's rule.
bool IsNotAvailable(const FieldDesc& field, double value);

// Text with the six-bit padding '@' and trailing blanks dropped.
std::string_view TrimmedText(std::string_view text);

// Text of at most capacity characters, up to its first NUL.
std::string_view BoundedText(const char* text, std::size_t capacity);

// One character as a value (see FieldKind::Char).
void WriteChar(JsonWriter& out, char character);

}  // namespace tideload::nmeadump
