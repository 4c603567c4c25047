#include "json/json_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <stdexcept>

namespace tideload {

namespace {

// The buffer goes to the sink in blocks of about this size; a line longer
// than the room left makes the buffer grow once and keeps it so.
constexpr std::size_t kFlushBytes = std::size_t{256} * 1024;
constexpr std::size_t kBufferBytes = kFlushBytes + std::size_t{64} * 1024;

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// Bytes a text copies as they are; the others need an escape or a UTF-8 check.
constexpr std::array<bool, 256> kPlainBytes = [] {
    std::array<bool, 256> plain{};
    for (int byte = 0x20; byte < 0x80; ++byte) {
        plain[byte] = byte != '"' && byte != '\\';
    }
    return plain;
}();

// The well-formed UTF-8 sequences by their first byte: their length and the
// range of their second byte; later bytes are 0x80 to 0xBF.
struct Utf8Lead {
    unsigned char first;
    unsigned char last;
    std::size_t length;
    unsigned char low;
    unsigned char high;
};

constexpr Utf8Lead kUtf8Leads[] = {
    {0xC2, 0xDF, 2, 0x80, 0xBF},  // U+0080 to U+07FF
    {0xE0, 0xE0, 3, 0xA0, 0xBF},  // U+0800 to U+0FFF, no overlong forms
    {0xE1, 0xEC, 3, 0x80, 0xBF},  // U+1000 to U+CFFF
    {0xED, 0xED, 3, 0x80, 0x9F},  // U+D000 to U+D7FF, no surrogates
    {0xEE, 0xEF, 3, 0x80, 0xBF},  // U+E000 to U+FFFF
    {0xF0, 0xF0, 4, 0x90, 0xBF},  // U+10000 to U+3FFFF, no overlong forms
    {0xF1, 0xF3, 4, 0x80, 0xBF},  // U+40000 to U+FFFFF
    {0xF4, 0xF4, 4, 0x80, 0x8F},  // U+100000 to U+10FFFF, nothing above
};

struct Utf8Sequence {
    std::size_t length;  // bytes it stands for
    bool wellFormed;     // else one U+FFFD replaces those bytes
};

// The sequence at the start of text (its first byte at least 0x80). An
// ill-formed one stands for its longest well-formed beginning, at least its
// first byte; the byte that broke it starts the next sequence.
Utf8Sequence ReadUtf8(std::string_view text) {
    const auto first = static_cast<unsigned char>(text[0]);
    const auto* lead = std::find_if(
        std::begin(kUtf8Leads), std::end(kUtf8Leads),
        [first](const Utf8Lead& row) { return first >= row.first && first <= row.last; });
    if (lead == std::end(kUtf8Leads)) {
        return {1, false};
    }
    for (std::size_t i = 1; i < lead->length; ++i) {
        if (i == text.size()) {
            return {i, false};
        }
        const auto byte = static_cast<unsigned char>(text[i]);
        const unsigned char low = i == 1 ? lead->low : 0x80;
        const unsigned char high = i == 1 ? lead->high : 0xBF;
        if (byte < low || byte > high) {
            return {i, false};
        }
    }
    return {lead->length, true};
}

// The escape of a control character, a quotation mark or a backslash.
std::string_view Escape(unsigned char byte, char (&room)[7]) {
    switch (byte) {
        case '"':
            return "\\\"";
        case '\\':
            return "\\\\";
        case '\b':
            return "\\b";
        case '\t':
            return "\\t";
        case '\n':
            return "\\n";
        case '\f':
            return "\\f";
        case '\r':
            return "\\r";
        default:
            break;
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    room[0] = '\\';
    room[1] = 'u';
    room[2] = '0';
    room[3] = '0';
    room[4] = kDigits[byte >> 4];
    room[5] = kDigits[byte & 0x0F];
    return {room, 6};
}

// Plain notation from 1e-4 up to below 1e15; exponent form outside.
constexpr int kLowestPlainExponent = -4;
constexpr int kHighestPlainExponent = 15;

// Lays out the digits d1 d2 ... dk of the value 0.d1d2...dk * 10^point:
// "181.0", "54.325", "0.0001", "4.5e-05", "1e+15" (a whole number keeps
// ".0", an exponent has a sign and at least two digits).
char* LayOutDecimal(std::string_view digits, int point, char* out) {
    const int count = static_cast<int>(digits.size());
    if (point > kLowestPlainExponent && point <= kHighestPlainExponent) {
        if (point <= 0) {
            out = std::copy_n("0.", 2, out);
            out = std::fill_n(out, -point, '0');
            return std::copy(digits.begin(), digits.end(), out);
        }
        if (count <= point) {
            out = std::copy(digits.begin(), digits.end(), out);
            out = std::fill_n(out, point - count, '0');
            return std::copy_n(".0", 2, out);
        }
        out = std::copy_n(digits.begin(), point, out);
        *out++ = '.';
        return std::copy(digits.begin() + point, digits.end(), out);
    }
    *out++ = digits.front();
    if (count > 1) {
        *out++ = '.';
        out = std::copy(digits.begin() + 1, digits.end(), out);
    }
    const int exponent = point - 1;
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude < 10) {
        *out++ = '0';
    }
    return std::to_chars(out, out + 3, magnitude).ptr;
}

}  // namespace

JsonWriter::JsonWriter(std::FILE* sink) : sink_(sink) {
    buffer_.resize(kBufferBytes);
}

void JsonWriter::Grow(std::size_t count) {
    buffer_.resize(std::max(2 * buffer_.size(), used_ + count));
}

void JsonWriter::Separate() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (depth_ > 0) {
        if (hasMembers_[depth_ - 1]) {
            Put(',');
        }
        hasMembers_[depth_ - 1] = true;
    }
}

void JsonWriter::Open(char bracket) {
    if (depth_ == kMaxDepth) {
        throw std::length_error("JSON nested deeper than " + std::to_string(kMaxDepth));
    }
    Separate();
    Put(bracket);
    hasMembers_[depth_++] = false;
}

void JsonWriter::Close(char bracket) {
    if (depth_ == 0 || afterKey_) {
        throw std::logic_error(std::string("JSON ") + bracket + " without its value or opening");
    }
    --depth_;
    Put(bracket);
}

void JsonWriter::BeginObject() {
    Open('{');
}

void JsonWriter::EndObject() {
    Close('}');
}

void JsonWriter::BeginArray() {
    Open('[');
}

void JsonWriter::EndArray() {
    Close(']');
}

void JsonWriter::Key(std::string_view name) {
    Separate();
    char* at = Room(name.size() + 3);
    *at++ = '"';
    std::memcpy(at, name.data(), name.size());
    at += name.size();
    *at++ = '"';
    *at = ':';
    used_ += name.size() + 3;
    afterKey_ = true;
}

void JsonWriter::String(std::string_view text) {
    Separate();
    Put('"');
    EscapedRun(text);
    Put('"');
}

void JsonWriter::EscapedRun(std::string_view text) {
    std::size_t copied = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (kPlainBytes[byte]) {
            ++at;
            continue;
        }
        Append(text.substr(copied, at - copied));
        if (byte >= 0x80) {
            const Utf8Sequence sequence = ReadUtf8(text.substr(at));
            Append(sequence.wellFormed ? text.substr(at, sequence.length) : kReplacementCharacter);
            at += sequence.length;
        } else {
            char room[7];
            Append(Escape(byte, room));
            ++at;
        }
        copied = at;
    }
    Append(text.substr(copied));
}

void JsonWriter::Int(std::int64_t value) {
    Separate();
    char digits[24];
    Append({digits, std::to_chars(digits, digits + sizeof digits, value).ptr});
}

void JsonWriter::Decimal(std::int64_t scaled, int places) {
    Separate();
    const auto count = static_cast<std::size_t>(std::clamp(places, 1, 18));
    // The magnitude in unsigned arithmetic, which the most negative value has too.
    const std::uint64_t magnitude = scaled < 0
                                        ? std::uint64_t{0} - static_cast<std::uint64_t>(scaled)
                                        : static_cast<std::uint64_t>(scaled);
    char digits[24];
    const std::size_t length = static_cast<std::size_t>(
        std::to_chars(digits, digits + sizeof digits, magnitude).ptr - digits);
    // Zeros in front up to at least one digit before the point.
    const std::size_t zeros = length > count ? 0 : count + 1 - length;
    char padded[48];
    std::fill_n(padded, zeros, '0');
    std::copy_n(digits, length, padded + zeros);
    const std::size_t whole = zeros + length - count;
    char laidOut[52];
    char* at = laidOut;
    if (scaled < 0) {
        *at++ = '-';
    }
    at = std::copy_n(padded, whole, at);
    *at++ = '.';
    at = std::copy_n(padded + whole, count, at);
    Append({laidOut, static_cast<std::size_t>(at - laidOut)});
}

void JsonWriter::Bool(bool value) {
    Separate();
    Append(value ? "true" : "false");
}

void JsonWriter::Null() {
    Separate();
    Append("null");
}

void JsonWriter::Float(float value) {
    Separate();
    if (!std::isfinite(value)) {
        Append("null");
        return;
    }
    // The shortest digits that read back as the same float, so 13.9F is
    // "13.9" and not the digits of the double it widens to.
    char scientific[32];
    const char* const end = std::to_chars(scientific, scientific + sizeof scientific,
                                          std::fabs(value), std::chars_format::scientific)
                                .ptr;
    const std::string_view text(scientific, static_cast<std::size_t>(end - scientific));
    const std::size_t e = text.find('e');
    char digits[16];
    std::size_t count = 0;
    for (const char c : text.substr(0, e)) {
        if (c != '.') {
            digits[count++] = c;
        }
    }
    int exponent = 0;
    const std::string_view power = text.substr(e + 1);
    std::from_chars(power.data() + (power.front() == '+' ? 1 : 0), power.data() + power.size(),
                    exponent);
    char laidOut[64];
    char* at = laidOut;
    if (std::signbit(value)) {
        *at++ = '-';
    }
    at = LayOutDecimal({digits, count}, exponent + 1, at);
    Append({laidOut, static_cast<std::size_t>(at - laidOut)});
}

void JsonWriter::Hex(const unsigned char* bytes, std::size_t count) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    Separate();
    char* at = Room(2 * count + 2);
    *at++ = '"';
    for (std::size_t i = 0; i < count; ++i) {
        *at++ = kDigits[bytes[i] >> 4];
        *at++ = kDigits[bytes[i] & 0x0F];
    }
    *at = '"';
    used_ += 2 * count + 2;
}

void JsonWriter::EndLine() {
    Put('\n');
    if (sink_ != nullptr && used_ >= kFlushBytes) {
        Flush();
    }
}

bool JsonWriter::Flush() {
    if (sink_ == nullptr) {
        return true;
    }
    if (used_ > 0 && std::fwrite(buffer_.data(), 1, used_, sink_) != used_) {
        sinkFailed_ = true;
    }
    used_ = 0;
    if (std::fflush(sink_) != 0) {
        sinkFailed_ = true;
    }
    return !sinkFailed_;
}

}  // namespace tideload
