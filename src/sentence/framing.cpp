#include "sentence/framing.h"

#include <cstring>

namespace tideload {

namespace {

// The saved position of NextField: one line is parsed at a time.
char* g_nextFieldPosition = nullptr;

int HexDigitValue(char c) {
    return c <= '9' ? c - 48 : c - 55;
}

// Copies up to count characters of source into dest, stopping at a NUL.
void CopyCharacters(char* dest, const char* source, int count) {
    for (int i = 0; i < count && source[i] != '\0'; ++i) {
        dest[i] = source[i];
    }
}

}  // namespace

bool HasLineEnd(const char* line) {
    const std::size_t length = std::strlen(line);
    return length >= 2 && line[length - 1] == '\n' && line[length - 2] == '\r';
}

bool VerifyChecksum(const char* line) {
    const long length = static_cast<long>(std::strlen(line));
    if (length < 2) {
        return false;
    }
    unsigned sum = static_cast<unsigned char>(line[1]);
    long i = 2;
    for (;; ++i) {
        if (i > length - 3) {
            return false;
        }
        if (line[i] == '*') {
            break;
        }
        sum ^= static_cast<unsigned char>(line[i]);
    }
    const int stated = (16 * HexDigitValue(line[i + 1]) + HexDigitValue(line[i + 2])) & 0xFF;
    return static_cast<unsigned>(stated) == sum;
}

bool FillEmptyFields(char* line, std::size_t capacity) {
    char work[kReceiveBufferSize];
    std::size_t out = 0;
    for (const char* in = line; *in != '\0'; ++in) {
        work[out++] = *in;
        if (out > kMaxFilledLine) {
            return false;
        }
        if (*in == ',' && (in[1] == ',' || in[1] == '*')) {
            work[out++] = ' ';
            if (out > kMaxFilledLine) {
                return false;
            }
        }
    }
    if (out + 1 > capacity) {
        return false;
    }
    std::memcpy(line, work, out);
    line[out] = '\0';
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
    if (line[5] == 'Q') {
        CopyCharacters(record.talker, line + 1, 2);
        record.formatter[0] = 'Q';
        return line;
    }
    CopyCharacters(record.talker, line + 1, 2);
    CopyCharacters(record.formatter, line + 3, 3);
    return line;
}

bool HasFieldCount(const char* line, int count) {
    int commas = 0;
    for (const char* p = line; *p != '\0'; ++p) {
        commas += *p == ',' ? 1 : 0;
    }
    return commas == count;
}

char* NextField(char* line, const char* delimiters) {
    char* start = line != nullptr ? line : g_nextFieldPosition;
    if (start == nullptr || delimiters[0] == '\0') {
        return nullptr;
    }
    char* end = std::strchr(start, delimiters[0]);
    if (end == nullptr) {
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
