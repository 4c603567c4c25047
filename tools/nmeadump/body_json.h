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

// start, talker, formatter, subtype, group.
Json HeaderJson(const SentenceRecord& record);

// The body's fields by name; an empty object when the formatter has no table.
Json BodyJson(const SentenceRecord& record);

}  // namespace tideload::nmeadump
