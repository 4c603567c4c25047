#pragma once

// Assembly of VDM and VDO messages from their sentences, and the unpacking
// of the 6-bit armoured payload into message bits.

#include <cstdint>

#include "sentence/payload_bits.h"
#include "sentence/record.h"

namespace tideload {

inline constexpr int kFragmentSlotCount = 10;
// A message may announce up to nine sentences. Receivers do send messages
// longer than the 168 characters that fit the air interface (sentences
// joined by the receiver); they are kept whole and decoded as far as their
// layout reaches.
inline constexpr int kMaxMessageSentences = 9;
inline constexpr std::size_t kMaxPayloadCharacters =
    kMaxMessageSentences * (kEncapsulationPayloadRoom - 1);
static_assert(sizeof(PayloadBits::data) * 8 >= kMaxPayloadCharacters * 6);

#pragma pack(push, 1)

// A message, or the part of it received so far. A slot is free while its
// sentenceCount is 0.
struct FragmentRecord {
    std::uint8_t sentenceCount;
    std::uint8_t sentenceNumber;  // of the last sentence taken in
    std::uint8_t fillBits;        // of the last sentence taken in
    std::int8_t sequenceId;       // -128 when the field was empty
    std::int8_t channel;          // the letter as received, -128 when empty
    std::uint16_t payloadLength;  // characters before the payload's NUL
    char payload[kMaxPayloadCharacters + 1];
};

#pragma pack(pop)

// The slots of one encapsulation formatter and the slot the next message
// goes to when none is free.
struct FragmentSlots {
    FragmentRecord slots[kFragmentSlotCount];
    std::uint8_t current;
};

// Takes a VDM or VDO sentence. A message of one sentence is complete at
// once and needs no slot. A first sentence of a longer message restarts the
// slot of its sequential identifier and channel, else takes a free slot, else
// the slot of the message started longest ago. A further sentence continues
// only the slot of its identifier and channel (an empty field matches only an
// empty one), and only as its next sentence of the same count; a sentence
// that matches no slot is refused and changes nothing, one that matches but
// does not continue clears that slot, as does a payload that would take the
// message past kMaxPayloadCharacters. True when the sentence completes a message,
// which is then copied into assembled and its slot freed. False for any other
// formatter and for a message still waiting for sentences.
bool AssembleFragment(FragmentSlots& vdm, FragmentSlots& vdo, const SentenceRecord& record,
                      FragmentRecord& assembled);

// Fill bits complete the last character of a payload: 0 to 5. Six would be a
// whole character of padding, which no message has.
inline constexpr std::size_t kMaxFillBits = 5;

// Unpacks the armoured payload (its first payloadLength characters) into its
// 6 * characters - fill bits. A length past kMaxPayloadCharacters, fill bits
// above kMaxFillBits or above what the payload holds, or a character outside
// the 6-bit alphabet (a NUL among them) fail.
bool UnpackPayload(const FragmentRecord& assembled, PayloadBits& bits);

// "0".."W" give 0..39, "`".."w" give 40..63; anything else 255.
std::uint8_t SixBitValue(char character);

}  // namespace tideload
