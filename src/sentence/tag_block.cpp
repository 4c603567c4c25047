#include "sentence/tag_block.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>

#include "sentence/framing.h"

namespace tideload {

namespace {

// Of a damaged value, a reason quotes this much.
constexpr std::size_t kQuotedCharacters = 24;

constexpr std::size_t kMaxStationLength = kTagStationCapacity - 1;

// Unix seconds have 10 digits from 2001 to 2286; some feeds send
// milliseconds, 13 digits over the same years. Counts of 11 or 12 digits
// would be neither in any year a tag block was written, so they are refused
// rather than guessed at.
constexpr std::size_t kMaxSecondsDigits = 10;
constexpr std::size_t kMillisecondsDigits = 13;

int Quoted(std::string_view text) {
    return static_cast<int>(std::min(text.size(), kQuotedCharacters));
}

// Marks the result refused; its reason is composed in it already.
bool Refused(TagBlockResult& result) {
    result.outcome = TagBlockOutcome::Refused;
    result.length = 0;
    return false;
}

bool AllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Digits only, nothing else, and at most max.
bool ReadNumber(std::string_view text, std::uint64_t max, std::uint64_t& value) {
    if (!AllDigits(text)) {
        return false;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size() && value <= max;
}

bool ReadHexPair(std::string_view text, std::uint8_t& value) {
    if (text.size() != 2) {
        return false;
    }
    const int high = HexDigitValue(text[0]);
    const int low = HexDigitValue(text[1]);
    if (high < 0 || low < 0) {
        return false;
    }
    value = static_cast<std::uint8_t>(high * 16 + low);
    return true;
}

std::uint8_t Xor(std::string_view text) {
    std::uint8_t sum = 0;
    for (const char c : text) {
        sum ^= static_cast<std::uint8_t>(c);
    }
    return sum;
}

bool IsPrintable(char c) {
    return c >= 0x20 && c <= 0x7E;
}

// One reader per tag code: takes the value into result.tags, or refuses.
using TagReader = bool (*)(std::string_view value, TagBlockResult& result);

template <std::size_t N>
bool ReadStation(std::string_view value, char (&dest)[N], const char* name, char code,
                 TagBlockResult& result) {
    static_assert(N > kMaxStationLength);
    if (value.empty()) {
        std::snprintf(result.reason, sizeof result.reason, "%s %c: is empty", name, code);
        return Refused(result);
    }
    if (value.size() > kMaxStationLength) {
        std::snprintf(result.reason, sizeof result.reason,
                      "%s %c:%.*s has %zu characters, more than %zu", name, code, Quoted(value),
                      value.data(), value.size(), kMaxStationLength);
        return Refused(result);
    }
    value.copy(dest, value.size());
    dest[value.size()] = '\0';
    return true;
}

bool ReadSource(std::string_view value, TagBlockResult& result) {
    return ReadStation(value, result.tags.source, "source", 's', result);
}

bool ReadDestination(std::string_view value, TagBlockResult& result) {
    return ReadStation(value, result.tags.destination, "destination", 'd', result);
}

bool ReadTime(std::string_view value, TagBlockResult& result) {
    if (!AllDigits(value)) {
        std::snprintf(result.reason, sizeof result.reason, "time c:%.*s is not a number",
                      Quoted(value), value.data());
        return Refused(result);
    }
    const bool milliseconds = value.size() == kMillisecondsDigits;
    if (value.size() > kMaxSecondsDigits && !milliseconds) {
        std::snprintf(result.reason, sizeof result.reason,
                      "time c:%.*s has %zu digits: up to %zu for seconds, %zu for milliseconds",
                      Quoted(value), value.data(), value.size(), kMaxSecondsDigits,
                      kMillisecondsDigits);
        return Refused(result);
    }
    std::int64_t count = 0;
    for (const char digit : value) {
        count = count * 10 + (digit - '0');
    }
    result.tags.timeMilliseconds = milliseconds ? count : count * 1000;
    result.tags.timeSentInMilliseconds = milliseconds;
    return true;
}

// sentence-total-id
bool ReadGroup(std::string_view value, TagBlockResult& result) {
    const std::size_t first = value.find('-');
    const std::size_t second = first == std::string_view::npos ? first : value.find('-', first + 1);
    std::uint64_t sentence = 0;
    std::uint64_t total = 0;
    std::uint64_t id = 0;
    if (second == std::string_view::npos ||
        !ReadNumber(value.substr(0, first), std::numeric_limits<std::uint16_t>::max(), sentence) ||
        !ReadNumber(value.substr(first + 1, second - first - 1),
                    std::numeric_limits<std::uint16_t>::max(), total) ||
        !ReadNumber(value.substr(second + 1), std::numeric_limits<std::uint32_t>::max(), id)) {
        std::snprintf(result.reason, sizeof result.reason, "group g:%.*s is not sentence-total-id",
                      Quoted(value), value.data());
        return Refused(result);
    }
    if (sentence == 0 || sentence > total) {
        std::snprintf(result.reason, sizeof result.reason, "group g:%.*s: sentence %llu of %llu",
                      Quoted(value), value.data(), static_cast<unsigned long long>(sentence),
                      static_cast<unsigned long long>(total));
        return Refused(result);
    }
    result.tags.group = {static_cast<std::uint16_t>(sentence), static_cast<std::uint16_t>(total),
                         static_cast<std::uint32_t>(id)};
    return true;
}

bool ReadLineCount(std::string_view value, TagBlockResult& result) {
    std::uint64_t count = 0;
    if (!ReadNumber(value, std::numeric_limits<std::uint32_t>::max(), count)) {
        std::snprintf(result.reason, sizeof result.reason,
                      "line count n:%.*s is not a number up to %u", Quoted(value), value.data(),
                      std::numeric_limits<std::uint32_t>::max());
        return Refused(result);
    }
    result.tags.lineCount = static_cast<std::uint32_t>(count);
    return true;
}

struct TagRow {
    char code;
    std::uint8_t bit;
    const char* name;
    TagReader read;
};

constexpr TagRow kTagRows[] = {
    {'c', kTagTime, "time", ReadTime},       {'d', kTagDestination, "destination", ReadDestination},
    {'g', kTagGroup, "group", ReadGroup},    {'n', kTagLineCount, "line count", ReadLineCount},
    {'s', kTagSource, "source", ReadSource},
};

constexpr bool CodesAndBitsUnique() {
    std::uint8_t bits = 0;
    for (std::size_t i = 0; i < std::size(kTagRows); ++i) {
        if ((bits & kTagRows[i].bit) != 0) {
            return false;
        }
        bits = static_cast<std::uint8_t>(bits | kTagRows[i].bit);
        for (std::size_t j = i + 1; j < std::size(kTagRows); ++j) {
            if (kTagRows[i].code == kTagRows[j].code) {
                return false;
            }
        }
    }
    return true;
}
static_assert(CodesAndBitsUnique(), "one row per tag code, one bit per row");

const TagRow* FindTag(std::string_view code) {
    if (code.size() != 1) {
        return nullptr;
    }
    const auto* row = std::find_if(std::begin(kTagRows), std::end(kTagRows),
                                   [&](const TagRow& r) { return r.code == code.front(); });
    return row == std::end(kTagRows) ? nullptr : row;
}

// The tags between the first "\" and the "*", their check sum passed.
bool ReadTags(std::string_view tags, TagBlockResult& result) {
    if (tags.empty()) {
        std::snprintf(result.reason, sizeof result.reason, "tag block holds no tags");
        return Refused(result);
    }
    std::size_t start = 0;
    for (int number = 1;; ++number) {
        const std::size_t comma = tags.find(',', start);
        const std::string_view tag =
            tags.substr(start, comma == std::string_view::npos ? comma : comma - start);
        if (tag.empty()) {
            std::snprintf(result.reason, sizeof result.reason, "tag %d of the tag block is empty",
                          number);
            return Refused(result);
        }
        const std::size_t colon = tag.find(':');
        if (colon == std::string_view::npos) {
            std::snprintf(result.reason, sizeof result.reason, "tag %d \"%.*s\" has no ':'", number,
                          Quoted(tag), tag.data());
            return Refused(result);
        }
        if (colon == 0) {
            std::snprintf(result.reason, sizeof result.reason,
                          "tag %d \"%.*s\" has no code before ':'", number, Quoted(tag),
                          tag.data());
            return Refused(result);
        }
        const TagRow* row = FindTag(tag.substr(0, colon));
        if (row == nullptr) {
            if (result.tags.otherTags < std::numeric_limits<std::uint8_t>::max()) {
                ++result.tags.otherTags;
            }
        } else if (result.tags.Has(row->bit)) {
            std::snprintf(result.reason, sizeof result.reason, "tag block gives the %s %c: twice",
                          row->name, row->code);
            return Refused(result);
        } else if (!row->read(tag.substr(colon + 1), result)) {
            return false;
        } else {
            result.tags.present = static_cast<std::uint8_t>(result.tags.present | row->bit);
        }
        if (comma == std::string_view::npos) {
            return true;
        }
        start = comma + 1;
    }
}

// The block of a line that begins with "\": its length into the result, or
// the result refused.
bool ReadBlock(std::string_view line, TagBlockResult& result) {
    const std::size_t close = line.find('\\', 1);
    if (close == std::string_view::npos) {
        std::snprintf(result.reason, sizeof result.reason, "tag block has no closing \\");
        return Refused(result);
    }
    const std::string_view block = line.substr(1, close - 1);
    const std::size_t star = block.find('*');
    if (star == std::string_view::npos) {
        std::snprintf(result.reason, sizeof result.reason, "tag block has no check sum");
        return Refused(result);
    }
    const std::string_view digits = block.substr(star + 1);
    std::uint8_t sent = 0;
    if (!ReadHexPair(digits, sent)) {
        std::snprintf(result.reason, sizeof result.reason,
                      "tag block check sum \"%.*s\" is not two hexadecimal digits", Quoted(digits),
                      digits.data());
        return Refused(result);
    }
    const std::string_view tags = block.substr(0, star);
    const std::uint8_t sum = Xor(tags);
    if (sent != sum) {
        std::snprintf(result.reason, sizeof result.reason,
                      "tag block check sum %02X, expected %02X", static_cast<unsigned>(sent),
                      static_cast<unsigned>(sum));
        return Refused(result);
    }
    const auto* odd = std::find_if_not(tags.begin(), tags.end(), IsPrintable);
    if (odd != tags.end()) {
        // Columns from 1, the "\" first.
        std::snprintf(result.reason, sizeof result.reason,
                      "tag block character 0x%02X in column %zu is not printable",
                      static_cast<unsigned>(static_cast<unsigned char>(*odd)),
                      static_cast<std::size_t>(odd - tags.begin()) + 2);
        return Refused(result);
    }
    if (!ReadTags(tags, result)) {
        return false;
    }
    result.length = close + 1;
    return true;
}

}  // namespace

std::string_view TagBlockResult::Reason() const {
    return {reason, strnlen(reason, sizeof reason)};
}

TagBlockResult ReadTagBlock(std::string_view line) {
    TagBlockResult result{};
    if (line.empty() || line.front() != '\\') {
        result.outcome = TagBlockOutcome::Absent;
    } else if (ReadBlock(line, result)) {
        result.outcome = TagBlockOutcome::Read;
    }
    return result;
}

}  // namespace tideload
