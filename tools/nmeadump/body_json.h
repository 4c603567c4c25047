#pragma once

// The JSON form of a sentence record: its header, and its body by the field
// table of the sentence type. The tables live with their sentence family.

#include <cstring>
#include <span>

#include "field_json.h"
#include "sentence/record.h"

namespace tideload::nmeadump {

// The body a table row's member belongs to, copied out whole for a plain
// writer that reads more than its own member (the members of packed bodies
// may be misaligned). `at` is the member's first byte, as the writer gets it.
template <class Body>
Body BodyOf(const FieldDesc& field, const unsigned char* at) {
    Body body;
    std::memcpy(&body, at - field.offset, sizeof body);
    return body;
}

// The body layout of one formatter.
struct BodyFields {
    const char* formatter;  // the formatter table's key
    std::span<const FieldDesc> fields;
};

std::span<const BodyFields> NavigationBodies();
std::span<const BodyFields> AisSafetyBodies();
std::span<const BodyFields> ProprietaryBodies();

// The body table of the record's formatter across all families (the query
// body for "Q"), or nullptr.
const BodyFields* FindBodyFields(const char* formatter);

// An object of start, talker, formatter, subtype, group.
void WriteHeader(JsonWriter& out, const SentenceRecord& record);

// An object of the body's fields by name; empty when the formatter has no
// table.
void WriteBody(JsonWriter& out, const SentenceRecord& record, JsonForm form);

}  // namespace tideload::nmeadump
