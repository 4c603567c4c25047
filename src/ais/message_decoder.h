#pragma once

// Decoding of one assembled ITU-R M.1371 message into an AisMessage.
//
// Called by the sentence layer once a VDM/VDO message is assembled and its
// payload unpacked:
//     AisMessage message;
//     message.Clear();
//     if (DecodeAisMessage(payloadBits, message)) { codec.UpdateTarget(message, ...); }

#include <cstddef>
#include <span>

#include "ais/field_table.h"
#include "ais/message.h"
#include "sentence/payload_bits.h"

namespace tideload {

// The table of a message: by its type, and for types 22, 24, 25 and 26 by
// what the payload says (the addressed flag, the part number and MMSI, the
// addressed and structured flags). False for a type outside 1 to 27.
bool ChooseAisFieldTable(const PayloadBits& bits, std::uint8_t type, AisFieldTable& table);

// The same choice made again from a decoded record, for readers of the
// record that need to know where its fields lay in the message.
bool DecodedAisFieldTable(const AisMessage& message, AisFieldTable& table);

// Where a field of a table lay in the message and where the record keeps it.
struct AisFieldPlace {
    std::size_t recordOffset;
    std::size_t storedSize;  // bytes in the record
    int firstBit;
    int width;  // 0 for a rest field and for a field the layout does not carry
    bool rest;  // takes the rest of the message (text or binary)
    bool text;  // a text of fixed width, kept as far as the message reaches
};

// The places of the table's fields, in table order, the type's included;
// answers how many were written (at most places.size()).
std::size_t AisFieldPlaces(const AisFieldTable& table, std::span<AisFieldPlace> places);

// Whether a decoded type 26 message was long enough to hold its
// communication state after its header; false for every other type.
bool AisHoldsCommState(const AisMessage& message);

// The generic loop: decodes the fields of `table` from its second descriptor
// on into `message`, stopping at the first field the payload is too short
// for (a text field keeps the whole characters that the payload holds). A
// field of width 0 is not carried by the layout and stored as 0.
// `dataBits` receives the bits of the binary field that takes the rest of
// the message (0 when there is none); its last byte may be partly used, the
// bits after the data zero. The last `trailerBits` bits of the message are
// not data when the message holds them after the fields before the data.
// False for an unknown kind, a table that does not fit the record, or binary
// data longer than the record holds.
bool DecodeAisFields(const AisFieldTable& table, const PayloadBits& bits, AisMessage& message,
                     std::uint16_t& dataBits, int trailerBits = 0);

// Decodes a message of type 1 to 27 into `message`, which the caller has
// cleared, and notes its length in bitCount. True when decoded (a message
// shorter than its table is decoded as far as it goes); false for any other
// type, the record then holding only the type byte. Never writes outside the
// record's data and text areas, whatever the payload's bitCount says.
bool DecodeAisMessage(const PayloadBits& bits, AisMessage& message);

}  // namespace tideload
