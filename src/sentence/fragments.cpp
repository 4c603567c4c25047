#include "sentence/fragments.h"

#include <array>
#include <cstring>

namespace tideload {

namespace {

constexpr std::uint8_t kNotSixBit = 255;

// The 6-bit alphabet by character code: "0".."W" give 0..39, "`".."w" give
// 40..63. A table, because payload characters are close to random and
// range tests on them mispredict.
constexpr auto kSixBitValues = [] {
    std::array<std::uint8_t, 256> values{};
    for (int code = 0; code < 256; ++code) {
        if (code >= '0' && code <= 'W') {
            values[code] = static_cast<std::uint8_t>(code - 48);
        } else if (code >= '`' && code <= 'w') {
            values[code] = static_cast<std::uint8_t>(code - 56);
        } else {
            values[code] = kNotSixBit;
        }
    }
    return values;
}();

void ClearSlot(FragmentRecord& slot) {
    std::memset(&slot, 0, sizeof slot);
}

// Appends an encapsulation payload (at most 63 characters and its NUL in
// 64) to the slot; false when the joined text would pass 175 characters.
bool AppendPayload(FragmentRecord& slot, const EncapsulationBody& body) {
    const std::size_t have = strnlen(slot.payload, sizeof slot.payload);
    const std::size_t add = strnlen(body.payload, sizeof body.payload - 1);
    if (have + add > kMaxPayloadCharacters) {
        return false;
    }
    std::memcpy(slot.payload + have, body.payload, add);
    slot.payload[have + add] = '\0';
    return true;
}

// Packs count 6-bit characters (count * 6 bits) and stores the upper
// keepBits of them as whole bytes.
bool PackCharacters(const char* text, int count, int keepBits, PayloadBits& bits) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        const std::uint8_t six = SixBitValue(text[i]);
        if (six == kNotSixBit) {
            return false;
        }
        value = (value << 6) | six;
    }
    const int bytes = keepBits / 8;
    if (bits.bitCount / 8 + bytes > static_cast<int>(sizeof bits.data)) {
        return false;
    }
    value >>= count * 6 - keepBits;
    for (int i = bytes - 1; i >= 0; --i) {
        bits.data[bits.bitCount / 8 + i] = static_cast<std::uint8_t>(value & 0xFFU);
        value >>= 8;
    }
    bits.bitCount = static_cast<std::uint16_t>(bits.bitCount + keepBits);
    return true;
}

}  // namespace

std::uint8_t SixBitValue(char character) {
    return kSixBitValues[static_cast<unsigned char>(character)];
}

bool AssembleFragment(FragmentSlots& vdm, FragmentSlots& vdo, const SentenceRecord& record,
                      FragmentRecord& assembled) {
    FragmentSlots* slots = nullptr;
    if (std::strcmp(record.formatter, "VDM") == 0) {
        slots = &vdm;
    } else if (std::strcmp(record.formatter, "VDO") == 0) {
        slots = &vdo;
    } else {
        return false;
    }
    const EncapsulationBody& body = record.body.encapsulation;
    FragmentRecord& slot = slots->slots[slots->current % kFragmentSlotCount];

    if (body.sentenceNumber == 1) {
        ClearSlot(slot);
        slot.sentenceCount = static_cast<std::uint8_t>(body.sentenceCount);
        slot.sentenceNumber = 1;
        slot.fillBits = static_cast<std::uint8_t>(body.fillBits);
        AppendPayload(slot, body);
    } else {
        const bool continues =
            slot.sentenceCount == static_cast<std::uint8_t>(body.sentenceCount) &&
            static_cast<std::uint8_t>(body.sentenceNumber) == slot.sentenceNumber + 1;
        // A message that would pass 175 payload characters is refused as a
        // whole, like a sentence out of sequence.
        if (!continues || !AppendPayload(slot, body)) {
            ClearSlot(slot);
            return false;
        }
        slot.sentenceNumber = static_cast<std::uint8_t>(body.sentenceNumber);
        slot.fillBits = static_cast<std::uint8_t>(body.fillBits);
    }

    if (slot.sentenceNumber != slot.sentenceCount) {
        return false;
    }
    assembled = slot;
    slots->current = static_cast<std::uint8_t>((slots->current + 1) % kFragmentSlotCount);
    return true;
}

bool UnpackPayload(const FragmentRecord& assembled, PayloadBits& bits) {
    std::memset(&bits, 0, sizeof bits);
    const char* text = assembled.payload;
    std::size_t left = strnlen(text, sizeof assembled.payload);
    for (; left >= 4; left -= 4, text += 4) {
        if (!PackCharacters(text, 4, 24, bits)) {
            return false;
        }
    }
    switch (assembled.fillBits) {
        case 0:
            return true;
        case 2:
            return left >= 3 && PackCharacters(text, 3, 16, bits);
        case 4:
            return left >= 2 && PackCharacters(text, 2, 8, bits);
        default:
            return false;
    }
}

}  // namespace tideload
