#pragma once

// The JSON form of decoded AIS messages and of the target table.
//
// Plain form: values not available and fields the message did not reach (or
// whose layout does not carry them) are null, positions in degrees, speeds
// in knots, rates of turn in degrees a minute, texts cut at their padding,
// dimensions and ETA as objects; docs/nmeadump/ais.schema.json and
// target.schema.json describe it. Raw form: the record's members as they
// stand.

#include <span>

#include "ais/message.h"
#include "ais/target.h"
#include "field_json.h"

namespace tideload::nmeadump {

// The field table of the message's view: by its type, and for type 24 by
// the part number it holds. Empty for a type without a view.
std::span<const FieldDesc> AisViewFields(const AisMessage& message);

// An object of the message's fields by name, the type first. Binary data is
// written as hexadecimal text of the whole bytes that hold the bits
// received.
void WriteAisMessage(JsonWriter& out, const AisMessage& message, JsonForm form);

// An object of one entry of the target table, its index first.
void WriteAisTarget(JsonWriter& out, const AisTarget& target, int index, JsonForm form);

// Plain writers shared by the messages and the target table (field_json.h's
// PlainWriter; `at` nullptr for a field the message did not reach, whose
// members are then null).

// A decoded rate of turn (float): "rateOfTurn" in degrees a minute and
// "rateOfTurnOver", true for "more than 5 degrees in 30 s" (written as 10
// with its sign); both null when not available.
void WriteRateOfTurn(JsonWriter& out, const FieldDesc& field, const unsigned char* at);
// A six-bit text up to its first "@" (the padding, which no text holds),
// trailing blanks dropped; null when nothing is left.
void WriteSixBitText(JsonWriter& out, const FieldDesc& field, const unsigned char* at);
// A packed 30-bit dimensions field as "dimensions".
void WriteDimensions(JsonWriter& out, const FieldDesc& field, const unsigned char* at);
// A packed 20-bit ETA as "eta".
void WriteEta(JsonWriter& out, const FieldDesc& field, const unsigned char* at);

// {toBow, toStern, toPort, toStarboard} in metres, 0 (not available) null.
void WriteShipDimensions(JsonWriter& out, unsigned toBow, unsigned toStern, unsigned toPort,
                         unsigned toStarboard);
// {month, day, hour, minute}, each null when not available.
void WriteEtaParts(JsonWriter& out, unsigned month, unsigned day, unsigned hour, unsigned minute);
// {hour, minute, second, hundredths} of a time that is available; AIS sends
// no hundredths, which are null.
void WriteUtcTime(JsonWriter& out, unsigned hour, unsigned minute, unsigned second);

}  // namespace tideload::nmeadump
