#include "sentence/fragments.h"

#include <array>
#include <cstddef>
#include <cstring>

namespace tideload {

namespace {

constexpr std::uint8_t kNotSixBit = 255;
constexpr std::uint32_t kSixBitMax = 63;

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

// A free slot: the header says so and the payload is empty. The rest of the
// payload area is not cleared; nothing reads past its length.
void ClearSlot(FragmentRecord& slot) {
    std::memset(&slot, 0, offsetof(FragmentRecord, payload) + 1);
}

// The message and as much of the payload area as it uses: a slot holds
// several hundred bytes that a short message leaves untouched.
void CopyMessage(FragmentRecord& to, const FragmentRecord& from) {
    std::memcpy(&to, &from, offsetof(FragmentRecord, payload) + from.payloadLength + 1);
}

// Appends an encapsulation payload (at most 72 characters and its NUL) to
// the slot; false when the joined text would pass kMaxPayloadCharacters.
bool AppendPayload(FragmentRecord& slot, const EncapsulationBody& body) {
    const std::size_t have = slot.payloadLength;
    const std::size_t add = strnlen(body.payload, sizeof body.payload - 1);
    if (have + add > kMaxPayloadCharacters) {
        return false;
    }
    std::memcpy(slot.payload + have, body.payload, add);
    slot.payload[have + add] = '\0';
    slot.payloadLength = static_cast<std::uint16_t>(have + add);
    return true;
}

// Puts the first sentence of a message into a slot (or the assembled
// message), dropping what the slot held.
void StartMessage(FragmentRecord& slot, const EncapsulationBody& body) {
    ClearSlot(slot);
    slot.sentenceCount = static_cast<std::uint8_t>(body.sentenceCount);
    slot.sentenceNumber = 1;
    slot.fillBits = static_cast<std::uint8_t>(body.fillBits);
    slot.sequenceId = body.sequenceId;
    slot.channel = body.channel;
    AppendPayload(slot, body);
}

// The slot of a message in progress with the sentence's sequential
// identifier and channel, or nullptr.
FragmentRecord* FindMessage(FragmentSlots& slots, const EncapsulationBody& body) {
    for (FragmentRecord& slot : slots.slots) {
        if (slot.sentenceCount != 0 && slot.sequenceId == body.sequenceId &&
            slot.channel == body.channel) {
            return &slot;
        }
    }
    return nullptr;
}

// A free slot, looked for from the current one on, else the current one
// (the message started longest ago when none completed); the next message
// looks from the slot after it.
FragmentRecord& TakeSlot(FragmentSlots& slots) {
    int taken = slots.current % kFragmentSlotCount;
    for (int step = 0; step < kFragmentSlotCount; ++step) {
        const int candidate = (slots.current + step) % kFragmentSlotCount;
        if (slots.slots[candidate].sentenceCount == 0) {
            taken = candidate;
            break;
        }
    }
    slots.current = static_cast<std::uint8_t>((taken + 1) % kFragmentSlotCount);
    return slots.slots[taken];
}

}  // namespace

std::uint8_t SixBitValue(char character) {
    return kSixBitValues[static_cast<unsigned char>(character)];
}

bool AssembleFragment(FragmentSlots& vdm, FragmentSlots& vdo, const SentenceRecord& record,
                      FragmentRecord& assembled) {
    FragmentSlots* slots = nullptr;
    if (IsFormatter(record, "VDM")) {
        slots = &vdm;
    } else if (IsFormatter(record, "VDO")) {
        slots = &vdo;
    } else {
        return false;
    }
    const EncapsulationBody& body = record.body.encapsulation;
    if (body.sentenceCount == 1 && body.sentenceNumber == 1) {
        StartMessage(assembled, body);
        return true;
    }
    FragmentRecord* slot = FindMessage(*slots, body);
    if (body.sentenceNumber == 1) {
        if (slot == nullptr) {
            slot = &TakeSlot(*slots);
        }
        StartMessage(*slot, body);
    } else {
        if (slot == nullptr) {
            return false;
        }
        const bool continues =
            slot->sentenceCount == static_cast<std::uint8_t>(body.sentenceCount) &&
            static_cast<std::uint8_t>(body.sentenceNumber) == slot->sentenceNumber + 1;
        // A message that would pass kMaxPayloadCharacters is refused as a
        // whole, like a sentence out of sequence.
        if (!continues || !AppendPayload(*slot, body)) {
            ClearSlot(*slot);
            return false;
        }
        slot->sentenceNumber = static_cast<std::uint8_t>(body.sentenceNumber);
        slot->fillBits = static_cast<std::uint8_t>(body.fillBits);
    }

    if (slot->sentenceNumber != slot->sentenceCount) {
        return false;
    }
    CopyMessage(assembled, *slot);
    ClearSlot(*slot);
    return true;
}

namespace {

// What a refused payload leaves behind: no bits.
bool RefusePayload(PayloadBits& bits) {
    std::memset(&bits, 0, sizeof bits);
    return false;
}

}  // namespace

bool UnpackPayload(const FragmentRecord& assembled, PayloadBits& bits) {
    const std::size_t characters = assembled.payloadLength;
    const std::size_t fill = assembled.fillBits;
    if (characters > kMaxPayloadCharacters || fill > kMaxFillBits || fill > characters * 6) {
        return RefusePayload(bits);
    }
    const std::size_t bitCount = characters * 6 - fill;
    if (bitCount > sizeof bits.data * 8) {
        return RefusePayload(bits);
    }
    // Four characters make three bytes; the rest goes six bits in, whole
    // bytes out. The fill bits of the last character are taken in and then
    // cut off, so the bits past bitCount stay zero.
    std::size_t i = 0;
    std::size_t byte = 0;
    for (; i + 4 <= characters && byte + 3 <= sizeof bits.data; i += 4, byte += 3) {
        const std::uint32_t a = SixBitValue(assembled.payload[i]);
        const std::uint32_t b = SixBitValue(assembled.payload[i + 1]);
        const std::uint32_t c = SixBitValue(assembled.payload[i + 2]);
        const std::uint32_t d = SixBitValue(assembled.payload[i + 3]);
        if ((a | b | c | d) > kSixBitMax) {  // one of them is kNotSixBit
            return RefusePayload(bits);
        }
        const std::uint32_t group = a << 18 | b << 12 | c << 6 | d;
        bits.data[byte] = static_cast<std::uint8_t>(group >> 16);
        bits.data[byte + 1] = static_cast<std::uint8_t>(group >> 8);
        bits.data[byte + 2] = static_cast<std::uint8_t>(group);
    }
    std::uint32_t pending = 0;
    int pendingBits = 0;
    for (; i < characters; ++i) {
        const std::uint8_t six = SixBitValue(assembled.payload[i]);
        if (six == kNotSixBit) {
            return RefusePayload(bits);
        }
        pending = (pending << 6) | six;
        pendingBits += 6;
        if (pendingBits >= 8) {
            pendingBits -= 8;
            if (byte < sizeof bits.data) {
                bits.data[byte] = static_cast<std::uint8_t>(pending >> pendingBits);
            }
            ++byte;
            pending &= (1U << pendingBits) - 1U;
        }
    }
    if (pendingBits > 0 && byte < sizeof bits.data) {
        bits.data[byte] = static_cast<std::uint8_t>(pending << (8 - pendingBits));
    }
    const std::size_t lastByte = bitCount / 8;
    if (lastByte < sizeof bits.data) {
        bits.data[lastByte] &= static_cast<std::uint8_t>(0xFF00U >> (bitCount % 8));
        std::memset(bits.data + lastByte + 1, 0, sizeof bits.data - lastByte - 1);
    }
    bits.bitCount = static_cast<std::uint16_t>(bitCount);
    return true;
}

}  // namespace tideload
