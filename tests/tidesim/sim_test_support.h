#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/image_builder.h"
#include "support/sentence_text.h"
#include "tidesim/device_model.h"

namespace tideload::sim::testing {

// The three sentences of the host's device-information request.
inline std::string DeviceInformationRequest(int parameter) {
    char tst[32];
    std::snprintf(tst, sizeof tst, "$PTST,,,,,%05d", parameter);
    return test::Closed("$PQXN,C,DBG,700,1,,,,,,") + test::Closed("$PQXN,C,DBG,90,0,,,,,,") +
           test::Closed(tst);
}

inline std::string DbgItem(int code, int value) {
    char body[64];
    std::snprintf(body, sizeof body, "$PDBG,%03d,%d,,0,,0,,0", code, value);
    return test::Closed(body);
}

inline std::string ByteSumSentence(std::uint32_t sum) {
    char body[32];
    std::snprintf(body, sizeof body, "$PTPS,040,%08X", sum);
    return test::Closed(body);
}

// The device's status reply in the default long form with letter C.
inline std::string StatusReply(int code, int value) {
    char body[64];
    std::snprintf(body, sizeof body, "$PQXN,C,DBG,%03d,%d,,,,,,", code, value);
    return test::Closed(body);
}

// An image of the given firmware size cut into blocks of 256 data bytes.
inline std::vector<std::uint8_t> TestImage(std::size_t firmware_size, std::uint32_t seed) {
    return BuildImage(SyntheticFirmware(firmware_size, seed));
}

inline std::size_t BlockCount(const std::vector<std::uint8_t>& image) {
    return image.size() / 263;
}

inline std::span<const std::uint8_t> Block(const std::vector<std::uint8_t>& image,
                                           std::size_t index) {
    return std::span(image).subspan(index * 263, 263);
}

// The 264-byte form: the first 262 bytes, then the 16-bit sum of the data bytes.
inline std::vector<std::uint8_t> SumForm(std::span<const std::uint8_t> block) {
    std::vector<std::uint8_t> out(block.begin(), block.begin() + 262);
    const unsigned length = (block[4] | block[5] << 8) & 0x0FFFu;
    unsigned sum = 0;
    for (unsigned i = 0; i < length; ++i) {
        sum += block[6 + i];
    }
    out.push_back(static_cast<std::uint8_t>(sum & 0xFF));
    out.push_back(static_cast<std::uint8_t>(sum >> 8 & 0xFF));
    return out;
}

inline std::uint32_t DataSum(const std::vector<std::uint8_t>& image) {
    std::uint32_t sum = 0;
    for (std::size_t b = 0; b < BlockCount(image); ++b) {
        const auto block = Block(image, b);
        const unsigned length = (block[4] | block[5] << 8) & 0x0FFFu;
        for (unsigned i = 0; i < length; ++i) {
            sum += block[6 + i];
        }
    }
    return sum;
}

class RecordingObserver : public DeviceObserver {
  public:
    void Log(std::string_view line) override { log.emplace_back(line); }
    void ImageReceived(int part, std::span<const std::uint8_t> image) override {
        images.push_back({part, std::vector<std::uint8_t>(image.begin(), image.end())});
    }

    struct Image {
        int part;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::string> log;
    std::vector<Image> images;
};

// Splits device output into lines, each with its CR LF.
inline std::vector<std::string> SplitLines(std::string_view bytes) {
    std::vector<std::string> lines;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        const std::size_t length = end == std::string_view::npos ? bytes.size() : end + 1;
        lines.emplace_back(bytes.substr(0, length));
        bytes.remove_prefix(length);
    }
    return lines;
}

}  // namespace tideload::sim::testing
