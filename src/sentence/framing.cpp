#include "sentence/framing.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tideload {

int HexDigitValue(char c) {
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

namespace {

// The saved position of NextField: one line is parsed at a time.
char* g_nextFieldPosition = nullptr;

// The check sum is taken eight characters at a time, held in one word: less
// than a step per character on lines of 30 to 98 characters.
static_assert(std::endian::native == std::endian::little,
              "character k of a word loaded from text is its byte k");

constexpr std::size_t kWordSize = 8;
constexpr std::uint64_t kEveryByte = 0x0101010101010101ULL;
constexpr std::uint64_t kLow7Bits = 0x7F7F7F7F7F7F7F7FULL;

// The eight characters of text from `at` on (at < length), those from
// `length` on read as zero bytes.
std::uint64_t LoadWord(const char* text, std::size_t at, std::size_t length) {
    std::uint64_t word = 0;
    if (at + kWordSize <= length) {
        std::memcpy(&word, text + at, kWordSize);
        return word;
    }
    const std::size_t available = length - at;
    if (length >= kWordSize) {
        // The last eight characters, moved down past those already swept.
        std::memcpy(&word, text + length - kWordSize, kWordSize);
        return word >> (8 * (kWordSize - available));
    }
    for (std::size_t i = 0; i < available; ++i) {
        word |= std::uint64_t{static_cast<unsigned char>(text[at + i])} << (8 * i);
    }
    return word;
}

// Bit 7 of each byte of the result is set where that byte of word is c;
// every other bit is clear.
std::uint64_t BytesEqualTo(std::uint64_t word, char c) {
    const std::uint64_t differ = word ^ (kEveryByte * static_cast<unsigned char>(c));
    return ~(((differ & kLow7Bits) + kLow7Bits) | differ | kLow7Bits);
}

// The index of the first byte marked by BytesEqualTo; marks is not 0.
std::size_t FirstMark(std::uint64_t marks) {
    return static_cast<std::size_t>(std::countr_zero(marks)) / 8;
}

// Commas are found sixteen characters at a time: one compare and one mask
// per block where the processor has 16-byte vectors (every x86-64 does).
constexpr std::size_t kBlockSize = 16;

// Bit k is set where character at + k of text is c, for the characters
// before `length` (at < length).
std::uint32_t MarksOf(const char* text, std::size_t at, std::size_t length, char c) {
    const std::size_t available = length - at;
#if defined(__SSE2__)
    if (length >= kBlockSize) {
        // A block that would pass the end is the last sixteen characters,
        // its marks moved down past those already looked at.
        const bool whole = available >= kBlockSize;
        const char* from = whole ? text + at : text + length - kBlockSize;
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const auto marks =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(c))));
        return whole ? marks : marks >> (kBlockSize - available);
    }
#endif
    std::uint32_t marks = 0;
    for (std::size_t i = 0; i < available && i < kBlockSize; ++i) {
        marks |= std::uint32_t{text[at + i] == c} << i;
    }
    return marks;
}

// Copies up to count characters of source into dest, stopping at a NUL.
void CopyCharacters(char* dest, const char* source, int count) {
    for (int i = 0; i < count && source[i] != '\0'; ++i) {
        dest[i] = source[i];
    }
}

}  // namespace

bool HasLineEnd(const char* line) {
    return HasLineEnd(line, std::strlen(line));
}

bool HasLineEnd(const char* line, std::size_t length) {
    return length >= 2 && line[length - 1] == '\n' && line[length - 2] == '\r';
}

bool VerifyChecksum(const char* line) {
    return VerifyChecksum(line, std::strlen(line));
}

bool VerifyChecksum(const char* line, std::size_t length) {
    // The "*" is looked for from the third character on, and two digits and
    // one more character must follow it; the sum starts at the second. One
    // sweep finds the "*" and sums the words before it: the sum of the
    // words, folded into one byte, is the sum of the bytes.
    if (length < 5) {
        return false;
    }
    const char* first = line + 1;
    const std::size_t searched = length - 3;  // from the second character to the last place of "*"
    std::uint64_t words = 0;
    const char* star = nullptr;
    std::uint64_t notFirst = ~std::uint64_t{0xFF};  // the second character cannot be the "*"
    for (std::size_t at = 0; at < searched; at += kWordSize) {
        const std::uint64_t word = LoadWord(first, at, searched);
        const std::uint64_t stars = BytesEqualTo(word, '*') & notFirst;
        notFirst = ~std::uint64_t{0};
        if (stars != 0) {
            const std::size_t before = FirstMark(stars);
            words ^= word & ((std::uint64_t{1} << (8 * before)) - 1);
            star = first + at + before;
            break;
        }
        words ^= word;
    }
    if (star == nullptr) {
        return false;
    }
    words ^= words >> 32;
    words ^= words >> 16;
    words ^= words >> 8;
    const unsigned sum = static_cast<unsigned>(words & 0xFFU);
    const int high = HexDigitValue(star[1]);
    const int low = HexDigitValue(star[2]);
    return high >= 0 && low >= 0 && static_cast<unsigned>(16 * high + low) == sum;
}

namespace {

// Where the text after the check-sum digits begins, or nullptr when the line
// has none: "*hh" followed by something other than its line end.
const char* TextAfterChecksum(const char* line, std::size_t length) {
    const char* star = static_cast<const char*>(std::memchr(line, '*', length));
    if (star == nullptr || static_cast<std::size_t>(star - line) + 6 > length || star[3] == '\r') {
        return nullptr;
    }
    return star + 3;
}

}  // namespace

std::size_t SentenceLength(const char* line) {
    const std::size_t length = std::strlen(line);
    const char* text = TextAfterChecksum(line, length);
    return text == nullptr ? length : static_cast<std::size_t>(text - line) + 2;
}

bool CopySentence(char* dest, std::size_t capacity, const char* line, std::size_t limit,
                  std::size_t& copied) {
    const std::size_t length = std::strlen(line);
    const char* text = TextAfterChecksum(line, length);
    const std::size_t kept = text == nullptr ? length : static_cast<std::size_t>(text - line);
    const std::size_t sentence = text == nullptr ? length : kept + 2;
    if (sentence > limit || sentence + 1 > capacity) {
        return false;
    }
    std::memcpy(dest, line, kept);
    if (text != nullptr) {
        dest[kept] = line[length - 2];
        dest[kept + 1] = line[length - 1];
    }
    dest[sentence] = '\0';
    copied = sentence;
    return true;
}

void DropTextAfterChecksum(char* line) {
    DropTextAfterChecksum(line, std::strlen(line));
}

std::size_t DropTextAfterChecksum(char* line, std::size_t length) {
    char* star = static_cast<char*>(std::memchr(line, '*', length));
    if (star == nullptr || static_cast<std::size_t>(star - line) + 3 >= length || star[3] == '\r') {
        return length;
    }
    star[3] = '\r';
    star[4] = '\n';
    star[5] = '\0';
    return static_cast<std::size_t>(star - line) + 5;
}

bool FillEmptyFields(char* line, std::size_t capacity) {
    std::size_t length = strnlen(line, kMaxFilledLine + 1);
    return FillEmptyFields(line, length, capacity);
}

bool FillEmptyFields(char* line, std::size_t& length, std::size_t capacity) {
    // Find the commas sixteen characters at a time, note where a space goes,
    // then widen the line in place from its end. Nothing is written to a
    // line that is refused.
    if (length > kMaxFilledLine) {
        return false;
    }
    std::uint8_t emptyAfter[kMaxFilledLine];
    std::size_t spaces = 0;
    for (std::size_t at = 0; at < length; at += kBlockSize) {
        for (std::uint32_t commas = MarksOf(line, at, length, ','); commas != 0;
             commas &= commas - 1) {
            const std::size_t comma = at + static_cast<std::size_t>(std::countr_zero(commas));
            if (line[comma + 1] == ',' || line[comma + 1] == '*') {
                emptyAfter[spaces++] = static_cast<std::uint8_t>(comma);
            }
        }
    }
    const std::size_t filled = length + spaces;
    if (filled > kMaxFilledLine || filled + 1 > capacity) {
        return false;
    }
    line[filled] = '\0';
    std::size_t segmentEnd = length;
    for (std::size_t k = spaces; k-- > 0;) {
        // The text after the k-th empty-field comma moves right by k + 1.
        const std::size_t segmentStart = emptyAfter[k] + 1U;
        std::memmove(line + segmentStart + k + 1, line + segmentStart, segmentEnd - segmentStart);
        line[segmentStart + k] = ' ';
        segmentEnd = segmentStart;
    }
    length = filled;
    return true;
}

char* ReadHeader(char* line, SentenceRecord& record) {
    std::memset(record.talker, 0, sizeof record.talker);
    std::memset(record.formatter, 0, sizeof record.formatter);
    record.subtype = 0;
    record.start = line[0];

    if (line[1] == 'P') {
        record.talker[0] = 'P';
        CopyCharacters(record.formatter, line + 2, 3);
        if (std::strcmp(record.formatter, kMakerMnemonic) == 0) {
            // "$PQXN,A,DBG,..." becomes "$PDBG,..." from index 6 on. A checked
            // line with this mnemonic is at least "$PQXN*hh\r\n" long, so
            // indexes 6 and 7 lie inside it.
            record.subtype = line[6];
            std::memset(record.formatter, 0, sizeof record.formatter);
            CopyCharacters(record.formatter, line + 8, 3);
            line[6] = '$';
            line[7] = 'P';
            return line + 6;
        }
        return line;
    }
    // "$--xxQ,fff" has one data field; "$--AIQ,Smg,n" is a sentence of its own.
    if (line[5] == 'Q' && HasFieldCount(line, 1)) {
        CopyCharacters(record.talker, line + 1, 2);
        record.formatter[0] = 'Q';
        return line;
    }
    CopyCharacters(record.talker, line + 1, 2);
    CopyCharacters(record.formatter, line + 3, 3);
    return line;
}

int FieldCount(const char* line) {
    return FieldCount(line, std::strlen(line));
}

int FieldCount(const char* line, std::size_t length) {
    int count = 0;
    for (std::size_t at = 0; at < length; at += kBlockSize) {
        count += std::popcount(MarksOf(line, at, length, ','));
    }
    return count;
}

bool HasFieldCount(const char* line, int count) {
    return FieldCount(line) == count;
}

bool HasFieldCount(const char* line, std::size_t length, int count) {
    return FieldCount(line, length) == count;
}

bool AppendEmptyFields(char* line, std::size_t capacity, int count) {
    const int have = FieldCount(line);
    char* star = std::strchr(line, '*');
    if (have > count || star == nullptr) {
        return false;
    }
    const std::size_t added = 2 * static_cast<std::size_t>(count - have);  // ", " each
    const std::size_t length = std::strlen(line);
    if (length + added + 1 > capacity) {
        return false;
    }
    std::memmove(star + added, star, length - static_cast<std::size_t>(star - line) + 1);
    for (std::size_t i = 0; i < added; i += 2) {
        star[i] = ',';
        star[i + 1] = ' ';
    }
    return true;
}

char* NextField(char* line, const char* delimiters) {
    char* start = line != nullptr ? line : g_nextFieldPosition;
    if (start == nullptr || delimiters[0] == '\0') {
        return nullptr;
    }
    // Most fields are a character or two: a plain sweep finds their end
    // before a search call would have started. A longer one (a payload) goes
    // to the search.
    constexpr int kShortField = 8;
    const char delimiter = delimiters[0];
    char* end = start;
    for (int looked = 0; looked < kShortField && *end != delimiter && *end != '\0'; ++looked) {
        ++end;
    }
    if (*end != delimiter && *end != '\0') {
        end = std::strchr(end, delimiter);
    }
    if (end == nullptr || *end == '\0') {
        g_nextFieldPosition = nullptr;
        return nullptr;
    }
    *end = '\0';
    g_nextFieldPosition = end + 1;
    char* first = start;
    while (*first == ' ') {
        ++first;
    }
    return *first != '\0' ? first : start;
}

namespace {

// The field from start to its end (already NUL), with leading spaces skipped
// unless it is spaces only.
char* SkipLeadingSpaces(char* start) {
    char* first = start;
    while (*first == ' ') {
        ++first;
    }
    return *first != '\0' ? first : start;
}

}  // namespace

bool SplitFields(std::span<char> line, std::span<SplitField> fields) {
    // As with the walk, the address field is one only when a comma ends it.
    if (fields.size() < 2) {
        return false;
    }
    // One sweep notes the commas; there must be exactly one fewer than
    // fields, and the last field ends at the first "*" after the last comma.
    // The comma of field k is held in fields[k + 1] until the fields are cut.
    char* const text = line.data();
    const std::size_t length = line.size();
    const std::size_t commasWanted = fields.size() - 1;
    std::size_t commas = 0;
    for (std::size_t at = 0; at < length; at += kBlockSize) {
        for (std::uint32_t marks = MarksOf(text, at, length, ','); marks != 0; marks &= marks - 1) {
            if (commas < commasWanted) {
                fields[commas + 1].text = text + at + std::countr_zero(marks);
            }
            ++commas;
        }
    }
    if (commas != commasWanted) {
        return false;
    }
    // The last field is a character or two: a plain sweep beats a search call.
    char* const end = text + length;
    char* star = fields[commasWanted].text + 1;
    while (star != end && *star != '*') {
        ++star;
    }
    if (star == end) {
        return false;
    }
    *star = '\0';
    char* start = text;
    for (std::size_t k = 0; k < commasWanted; ++k) {
        char* comma = fields[k + 1].text;
        *comma = '\0';
        fields[k].text = SkipLeadingSpaces(start);
        fields[k].length = static_cast<std::size_t>(comma - fields[k].text);
        start = comma + 1;
    }
    fields[commasWanted].text = SkipLeadingSpaces(start);
    fields[commasWanted].length = static_cast<std::size_t>(star - fields[commasWanted].text);
    return true;
}

bool AppendChecksum(char* text, std::size_t capacity) {
    constexpr std::size_t kSearchLimit = 65535;
    const std::size_t limit = capacity < kSearchLimit ? capacity : kSearchLimit;
    const void* nul = std::memchr(text, '\0', limit);
    if (nul == nullptr) {
        return false;
    }
    const std::size_t length = static_cast<std::size_t>(static_cast<const char*>(nul) - text);
    constexpr std::size_t kClosing = 5;  // "*hh\r\n"
    if (length + kClosing + 1 > capacity) {
        return false;
    }
    unsigned sum = 0;
    for (std::size_t i = 1; i < length; ++i) {
        sum ^= static_cast<unsigned char>(text[i]);
    }
    static constexpr char kDigits[] = "0123456789ABCDEF";
    char* p = text + length;
    *p++ = '*';
    *p++ = kDigits[(sum >> 4) & 0xF];
    *p++ = kDigits[sum & 0xF];
    *p++ = '\r';
    *p++ = '\n';
    *p = '\0';
    return true;
}

}  // namespace tideload
