#pragma once

// Assembly of VDM and VDO messages from their sentences, and the unpacking
// of the 6-bit armoured payload into message bits.

#include <cstdint>

#include "sentence/payload_bits.h"
#include "sentence/record.h"

namespace tideload {

inline constexpr int kFragmentSlotCount = 10;
inline constexpr std::size_t kMaxPayloadCharacters = 175;

#pragma pack(push, 1)

// A message, or the part of it received so far.
struct FragmentRecord {
    std::uint8_t sentenceCount;
    std::uint8_t sentenceNumber;  // of the last sentence taken in
    std::uint8_t fillBits;        // of the last sentence taken in
    char payload[kMaxPayloadCharacters + 1];
};

#pragma pack(pop)

// The slots of one encapsulation formatter and the slot its next sentence
// goes to.
struct FragmentSlots {
    FragmentRecord slots[kFragmentSlotCount];
    std::uint8_t current;
};

// Takes a VDM or VDO sentence into the current slot of its formatter. True
// when it completes a message, which is then copied into assembled and the
// formatter moves on to its next slot. False for any other formatter, for a
// message still waiting for sentences, and for a sentence that does not
// continue its slot's message (the slot is cleared). A sentence whose
// payload would take the message past 175 characters clears the slot too.
bool AssembleFragment(FragmentSlots& vdm, FragmentSlots& vdo, const SentenceRecord& record,
                      FragmentRecord& assembled);

// Unpacks the armoured payload into bits. Serves messages of whole bytes:
// fill bits 0, 2 or 4; any other fill bit count, a character outside the
// 6-bit alphabet, or a payload needing more than 127 bytes fails.
bool UnpackPayload(const FragmentRecord& assembled, PayloadBits& bits);

// "0".."W" give 0..39, "`".."w" give 40..63; anything else 255.
std::uint8_t SixBitValue(char character);

}  // namespace tideload
