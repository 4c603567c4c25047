/*
 * Builds and checks NMEA-style lines for the simulated device. CloseSentence appends the check sum
 * from SentenceChecksum. Received lines pass ChecksumValid before SplitSentence breaks them into
 * views, and ParseDecimal reads single numeric fields. Fields are string_views into the caller's
 * text, so they are only usable while that text lives.
 */
#include "tidesim/sentence_text.h"

#include <charconv>
#include <cstring>

namespace tideload::sim {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

}  // namespace

std::uint8_t SentenceChecksum(std::string_view sentence) {
    std::uint8_t sum = 0;
    // Starts at index 1 to skip the $ or ! and stops at the first *, so a bare body and a full
    // line give the same sum.
    for (std::size_t i = 1; i < sentence.size() && sentence[i] != '*'; ++i) {
        sum ^= static_cast<std::uint8_t>(sentence[i]);
    }
    return sum;
}

std::size_t CloseSentence(std::string_view body, char* out, std::size_t capacity) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // Five extra bytes: *, two hex digits, CR and LF; no terminator is written.
    const std::size_t length = body.size() + 5;
    if (body.empty() || length > capacity) {
        return 0;
    }
    const std::uint8_t sum = SentenceChecksum(body);
    std::memcpy(out, body.data(), body.size());
    char* tail = out + body.size();
    tail[0] = '*';
    // Example: sum 0x4A writes '4' then 'A'.
    tail[1] = kDigits[sum >> 4];
    tail[2] = kDigits[sum & 0x0F];
    tail[3] = '\r';
    tail[4] = '\n';
    return length;
}

bool ChecksumValid(std::string_view line) {
    if (line.size() < 4 || (line[0] != '$' && line[0] != '!')) {
        return false;
    }
    const std::size_t star = line.size() - 3;
    // The star must sit exactly three from the end and be the only one, so a * inside the body
    // fails the check.
    if (line[star] != '*' || line.find('*') != star) {
        return false;
    }
    const int high = HexValue(line[star + 1]);
    const int low = HexValue(line[star + 2]);
    if (high < 0 || low < 0) {
        return false;
    }
    return SentenceChecksum(line) == high * 16 + low;
}

SentenceFields SplitSentence(std::string_view line) {
    SentenceFields fields;
    std::string_view rest = line.substr(1);
    const std::size_t star = rest.find('*');
    if (star != std::string_view::npos) {
        rest = rest.substr(0, star);
    }
    while (true) {
        // Checked before each store, so a line with more fields gives count 0 rather than a
        // cut-off list.
        if (fields.count == SentenceFields::kMaxFields) {
            fields.count = 0;
            return fields;
        }
        const std::size_t comma = rest.find(',');
        // npos as the length takes the rest, so the last field is kept, and so is an empty one
        // after a trailing comma.
        fields.field[fields.count++] = rest.substr(0, comma);
        if (comma == std::string_view::npos) {
            return fields;
        }
        rest = rest.substr(comma + 1);
    }
}

bool ParseDecimal(std::string_view text, std::int32_t& value) {
    if (text.empty()) {
        return false;
    }
    const char* end = text.data() + text.size();
    // from_chars rejects a leading + or space and fails on overflow; ptr == end rejects trailing
    // text such as "12a".
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

}  // namespace tideload::sim
