#pragma once

// Decoding of one assembled ITU-R M.1371 message into an AisMessage.
//
// Called by the sentence layer once a VDM/VDO message is assembled and its
// payload unpacked:
//     AisMessage message;
//     message.Clear();
//     if (DecodeAisMessage(payloadBits, message)) { codec.UpdateTarget(message, ...); }

#include "ais/field_table.h"
#include "ais/message.h"
#include "sentence/payload_bits.h"

namespace tideload {

// The table of a message: by its type, and for types 24 and 25 by the part
// number or the addressed flag read from the payload. False for a type
// outside 1 to 27.
bool ChooseAisFieldTable(const PayloadBits& bits, std::uint8_t type, AisFieldTable& table);

// The generic loop: decodes the fields of `table` from its second descriptor
// on into `message`, stopping at the first field the payload is too short
// for (a text field keeps the whole characters that the payload holds). `binaryBits` receives the
// bits of a binary field that takes the rest of the message (0 when there is none); its last byte
// may be partly used. False for an unknown kind, a table that does not fit the record, or binary
// data longer than the record holds.
bool DecodeAisFields(const AisFieldTable& table, const PayloadBits& bits, AisMessage& message,
                     std::uint16_t& binaryBits);

// Decodes a message of type 1 to 27 into `message`, which the caller has
// cleared. True when decoded (a message shorter than its table is decoded as
// far as it goes); false for any other type, the record then holding only
// the type byte. Never writes outside the record's data and text areas,
// whatever the payload's bitCount says.
bool DecodeAisMessage(const PayloadBits& bits, AisMessage& message);

}  // namespace tideload
