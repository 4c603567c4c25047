#pragma once

// The JSON form of decoded AIS messages and of the target table.

#include <span>

#include "ais/message.h"
#include "ais/target.h"
#include "field_json.h"

namespace tideload::nmeadump {

// The field table of the message's view: by its type, and for types 24 and
// 25 by the part number and the addressed flag it holds, as the decoder
// chose. Empty for a type without a view.
std::span<const FieldDesc> AisViewFields(const AisMessage& message);

// An object of the message's fields by name, the type first. Binary data is
// written as hexadecimal text; for types 6 and 8 only the whole bytes
// received.
void WriteAisMessage(JsonWriter& out, const AisMessage& message, JsonForm form);

// An object of one entry of the target table, its index first.
void WriteAisTarget(JsonWriter& out, const AisTarget& target, int index, JsonForm form);

}  // namespace tideload::nmeadump
