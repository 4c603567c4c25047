#pragma once

// The tag block that networked receivers and loggers put before a sentence:
//
//     \s:station1,c:1700000000,g:1-2-1234*5A\!AIVDM,1,1,,A,...*hh
//
// Tags of the form code:value, separated by commas, then "*" and two
// hexadecimal digits: the XOR of the characters between the first "\" and the
// "*". The sentence follows the closing "\" and is read as any other; its
// length limits do not count the block.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tideload {

// Bits of TagBlock::present, one per tag read.
inline constexpr std::uint8_t kTagSource = 0x01;       // s
inline constexpr std::uint8_t kTagDestination = 0x02;  // d
inline constexpr std::uint8_t kTagTime = 0x04;         // c
inline constexpr std::uint8_t kTagGroup = 0x08;        // g
inline constexpr std::uint8_t kTagLineCount = 0x10;    // n

// A station name of s or d: at most 15 characters, and its NUL.
inline constexpr std::size_t kTagStationCapacity = 16;
inline constexpr std::size_t kTagReasonCapacity = 96;

// g:1-2-1234: sentence 1 of the 2 that carry one message, and the number
// that ties them together.
struct TagGroup {
    std::uint16_t sentence;  // 1..total
    std::uint16_t total;     // 1 or more
    std::uint32_t id;
};

struct TagBlock {
    std::uint8_t present;                   // kTag... bits
    char source[kTagStationCapacity];       // NUL-terminated
    char destination[kTagStationCapacity];  // NUL-terminated
    // Unix time (UTC) in milliseconds, whichever unit the tag was sent in.
    std::int64_t timeMilliseconds;
    bool timeSentInMilliseconds;
    TagGroup group;
    std::uint32_t lineCount;
    // Tags of codes not listed above, passed over.
    std::uint8_t otherTags;

    bool Has(std::uint8_t bit) const { return (present & bit) != 0; }
};

enum class TagBlockOutcome : std::uint8_t {
    Absent,  // the line does not begin with "\": the whole line is the sentence
    Read,
    Refused,  // the block is damaged: reason says how, and the line is not to be read
};

struct TagBlockResult {
    TagBlockOutcome outcome;
    // Characters of the block, both "\" included: where the sentence starts.
    // 0 unless the block was read.
    std::size_t length;
    TagBlock tags;
    char reason[kTagReasonCapacity];  // NUL-terminated; empty unless refused

    std::string_view Reason() const;
};

// Reads the tag block at the start of line, if it has one. Pure; writes only
// into the result.
TagBlockResult ReadTagBlock(std::string_view line);

}  // namespace tideload
