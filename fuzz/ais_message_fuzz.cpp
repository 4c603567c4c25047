// Arbitrary bits into the AIS codec: the unpacking of an armoured payload,
// the table-driven message decoder and the target table that stores the
// result.
//
// Input: byte 0 chooses the form of the rest:
//   bit 7 clear: bits 0-2 are the fill bits, the rest is the armoured
//                payload (cut to kMaxPayloadCharacters), unpacked as the sentence
//                layer does it;
//   bit 7 set:   bytes 1-2 are a bit count (any value, big-endian), the rest
//                the message bytes, so the decoder meets counts that no
//                unpacking would give.
//   bit 3 takes the message as own ship's (VDO); bits 4-6 give the channel
//   (7 for an empty channel field).
// The target table lives across inputs, as it does in the program, so that
// it fills up and evicts; its clock is a counter, so runs repeat.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ais/codec.h"
#include "ais/message_decoder.h"
#include "sentence/fragments.h"

namespace {

class CountingClock final : public tideload::AisClock {
  public:
    tideload::LocalDateTime Now() override {
        ++ticks_;
        tideload::LocalDateTime now{};
        now.date.year = static_cast<std::uint16_t>(2024 + ticks_ / 31'536'000U % 10U);
        now.date.month = static_cast<std::uint8_t>(1 + ticks_ / 2'592'000U % 12U);
        now.date.day = static_cast<std::uint8_t>(1 + ticks_ / 86'400U % 28U);
        now.time.hour = static_cast<std::uint8_t>(ticks_ / 3600U % 24U);
        now.time.minute = static_cast<std::uint8_t>(ticks_ / 60U % 60U);
        now.time.second = static_cast<std::uint8_t>(ticks_ % 60U);
        return now;
    }

  private:
    std::uint32_t ticks_ = 0;
};

tideload::AisCodec& Codec() {
    static CountingClock clock;
    static auto* codec = new tideload::AisCodec(&clock);
    return *codec;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::uint8_t control = data[0];
    tideload::PayloadBits bits{};
    if ((control & 0x80U) == 0) {
        tideload::FragmentRecord assembled{};
        assembled.sentenceCount = 1;
        assembled.sentenceNumber = 1;
        assembled.fillBits = static_cast<std::uint8_t>(control & 0x07U);
        const std::size_t length = std::min(size - 1, tideload::kMaxPayloadCharacters);
        std::memcpy(assembled.payload, data + 1, length);
        assembled.payloadLength = static_cast<std::uint16_t>(length);
        if (!tideload::UnpackPayload(assembled, bits)) {
            return 0;
        }
    } else {
        if (size < 3) {
            return 0;
        }
        bits.bitCount = static_cast<std::uint16_t>((data[1] << 8) | data[2]);
        std::memcpy(bits.data, data + 3, std::min(size - 3, sizeof bits.data));
    }

    tideload::AisMessage message;
    message.Clear();
    if (!tideload::DecodeAisMessage(bits, message)) {
        return 0;
    }
    const bool isOwn = (control & 0x08U) != 0;
    const int channelCode = (control >> 4) & 0x07;
    const std::int32_t channel = channelCode == 7 ? -1 : channelCode;
    const std::int32_t index = Codec().UpdateTarget(message, channel, control, isOwn);
    if (index >= 0 && channel >= 0) {
        Codec().CountMessage(index, isOwn);
    }
    return 0;
}
