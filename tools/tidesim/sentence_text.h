#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tideload::sim {

// The device's own small NMEA text layer. It is kept apart from the host's
// sentence layer on purpose: a simulator that shared the host's check-sum and
// parsing code would hide the very faults an end-to-end test should catch.

// XOR of the characters between the start character and "*" (or the end).
std::uint8_t SentenceChecksum(std::string_view sentence);

// Writes body + "*hh" + CR LF into out (bounded); returns the length written,
// 0 when it does not fit. body starts with "$" or "!".
std::size_t CloseSentence(std::string_view body, char* out, std::size_t capacity);

// A received line without its CR LF: starts with "$" or "!", ends in "*hh"
// (either case) that matches the characters between them.
bool ChecksumValid(std::string_view line);

// The comma-separated fields of a checked line, the address field first and
// the check sum left out. At most kMaxFields fields; a line with more gives
// count 0.
struct SentenceFields {
    static constexpr std::size_t kMaxFields = 16;
    std::array<std::string_view, kMaxFields> field{};
    std::size_t count = 0;
};
SentenceFields SplitSentence(std::string_view line);

// A whole decimal number, optional leading "-", nothing else.
bool ParseDecimal(std::string_view text, std::int32_t& value);

}  // namespace tideload::sim
