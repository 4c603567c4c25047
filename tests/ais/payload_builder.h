#pragma once

// Test support: builds AIS payload bits field by field, unpacks 6-bit
// armoured payloads (fill bits removed), and gathers the complete VDM/VDO
// messages of a sentence log. Stands in for the sentence layer's assembly
// and unpacking so that the codec can be tested on its own.

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "sentence/payload_bits.h"

namespace tideload::test {

class BitWriter {
  public:
    BitWriter& Put(std::uint32_t value, int width) {
        for (int i = width - 1; i >= 0; --i) {
            PutBit((value >> i) & 1U);
        }
        return *this;
    }

    // Signed value in two's complement over `width` bits.
    BitWriter& PutSigned(std::int32_t value, int width) {
        return Put(
            static_cast<std::uint32_t>(value) & ((width == 32) ? 0xFFFFFFFFU : ((1U << width) - 1)),
            width);
    }

    // `chars` 6-bit characters of the AIS alphabet, padded with '@'.
    BitWriter& PutText(std::string_view text, int chars) {
        for (int i = 0; i < chars; ++i) {
            const char c =
                i < static_cast<int>(text.size()) ? text[static_cast<std::size_t>(i)] : '@';
            Put(static_cast<std::uint32_t>(c >= 64 ? c - 64 : c), 6);
        }
        return *this;
    }

    int Size() const { return count_; }

    PayloadBits Bits() const {
        PayloadBits bits = bits_;
        bits.bitCount = static_cast<std::uint16_t>(count_);
        return bits;
    }

  private:
    void PutBit(std::uint32_t bit) {
        if (count_ >= static_cast<int>(sizeof bits_.data) * 8) {
            return;
        }
        if (bit != 0) {
            bits_.data[count_ / 8] =
                static_cast<std::uint8_t>(bits_.data[count_ / 8] | (0x80U >> (count_ % 8)));
        }
        ++count_;
    }

    PayloadBits bits_{};
    int count_ = 0;
};

// False for a character outside the 6-bit alphabet or a payload beyond the
// 127-byte data area.
inline bool UnpackArmoured(std::string_view payload, int fillBits, PayloadBits& bits) {
    bits = PayloadBits{};
    const int total = static_cast<int>(payload.size()) * 6 - fillBits;
    if (total < 0 || total > static_cast<int>(sizeof bits.data) * 8) {
        return false;
    }
    BitWriter writer;
    for (const char c : payload) {
        int value = c - 48;
        if (value < 0 || (value > 39 && value < 48) || value > 71) {
            return false;
        }
        if (value > 40) {
            value -= 8;
        }
        writer.Put(static_cast<std::uint32_t>(value), 6);
    }
    bits = writer.Bits();
    bits.bitCount = static_cast<std::uint16_t>(total);
    return true;
}

struct CorpusMessage {
    std::string firstSentence;
    std::string payload;
    int fillBits = 0;
    bool vdo = false;
};

inline std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = line.find_first_of(",*", start);
        fields.push_back(
            line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos || line[comma] == '*') {
            return fields;
        }
        start = comma + 1;
    }
}

// The complete messages of a log: lines "!xxVDM" or "!xxVDO", fragments joined
// in order; a fragment that does not continue the message in progress drops it.
inline std::vector<CorpusMessage> ReadCorpusMessages(const std::string& path) {
    std::vector<CorpusMessage> messages;
    std::ifstream in(path);
    std::string line;
    CorpusMessage pending;
    int expectedNumber = 0;
    int count = 0;
    while (std::getline(in, line)) {
        if (line.size() < 7 || line[0] != '!' ||
            (line.compare(3, 3, "VDM") != 0 && line.compare(3, 3, "VDO") != 0)) {
            continue;
        }
        const std::vector<std::string> fields = SplitFields(line);
        if (fields.size() < 7 || fields[1].empty() || fields[2].empty() || fields[6].empty()) {
            continue;
        }
        const int total = std::stoi(fields[1]);
        const int number = std::stoi(fields[2]);
        if (number == 1) {
            pending = CorpusMessage{line, fields[5], 0, line.compare(3, 3, "VDO") == 0};
            count = total;
        } else if (number == expectedNumber && total == count) {
            pending.payload += fields[5];
        } else {
            expectedNumber = 0;
            continue;
        }
        pending.fillBits = fields[6][0] - '0';
        expectedNumber = number + 1;
        if (number == total) {
            messages.push_back(pending);
            expectedNumber = 0;
        }
    }
    return messages;
}

}  // namespace tideload::test
