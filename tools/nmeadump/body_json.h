#pragma once

// The JSON form of a sentence record: its header, and its body by the field
// table of the sentence type. The tables live with their sentence family.

#include <span>

#include "field_json.h"
#include "sentence/record.h"

namespace tideload::nmeadump {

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
