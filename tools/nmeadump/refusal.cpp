#include "refusal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "sentence/formatter_table.h"
#include "sentence/framing.h"

namespace tideload::nmeadump {

std::string_view Printed(std::span<const char> room, int written) {
    const std::size_t length = static_cast<std::size_t>(std::max(written, 0));
    return {room.data(), std::min(length, room.size() - 1)};
}

std::string_view RefusalReason(const char* line, ReasonRoom& room) {
    char copy[kReceiveBufferSize] = {};
    std::size_t length = 0;
    if (!CopySentence(copy, sizeof copy, line, kMaxLibraryLine, length)) {
        return Printed(room, std::snprintf(room.data(), room.size(), "longer than %zu characters",
                                           kMaxLibraryLine));
    }
    if (!HasLineEnd(copy, length)) {
        return "no CR LF at the end";
    }
    if (!VerifyChecksum(copy, length)) {
        return std::strchr(copy, '*') == nullptr ? "no check sum" : "check sum does not match";
    }
    if (!FillEmptyFields(copy, length, sizeof copy)) {
        return "too long once its empty fields are filled";
    }
    SentenceRecord record{};
    char* start = ReadHeader(copy, record);
    const int formatterLength =
        static_cast<int>(strnlen(record.formatter, sizeof record.formatter));
    const FormatterRow* row = FindFormatter(record.formatter);
    if (row == nullptr || row->parse == nullptr) {
        return Printed(room,
                       std::snprintf(room.data(), room.size(), "no parser for formatter \"%.*s\"",
                                     formatterLength, record.formatter));
    }
    const auto skipped = static_cast<std::size_t>(start - copy);
    std::size_t fieldsLength = length - skipped;
    if (!ReadAsLongestForm(start, fieldsLength, sizeof copy - skipped, row->fieldForms)) {
        return Printed(room, std::snprintf(room.data(), room.size(),
                                           "\"%.*s\" with %d data fields, a count it is not "
                                           "sent with",
                                           formatterLength, record.formatter,
                                           FieldCount(start, fieldsLength)));
    }
    return Printed(
        room, std::snprintf(room.data(), room.size(), "the parser of \"%.*s\" refused the fields",
                            formatterLength, record.formatter));
}

std::string_view PayloadRefusalReason(const FragmentRecord& assembled, ReasonRoom& room) {
    const std::size_t characters = assembled.payloadLength;
    const unsigned fill = assembled.fillBits;
    if (characters > kMaxPayloadCharacters) {
        return Printed(room, std::snprintf(room.data(), room.size(),
                                           "payload of %zu characters, more than %zu", characters,
                                           kMaxPayloadCharacters));
    }
    if (fill > kMaxFillBits) {
        return Printed(room, std::snprintf(room.data(), room.size(), "%u fill bits, more than %zu",
                                           fill, kMaxFillBits));
    }
    if (fill > characters * 6) {
        return Printed(
            room, std::snprintf(room.data(), room.size(),
                                "%u fill bits in a payload of %zu characters", fill, characters));
    }
    for (std::size_t i = 0; i < characters; ++i) {
        const auto code = static_cast<unsigned char>(assembled.payload[i]);
        if (SixBitValue(assembled.payload[i]) <= 63) {
            continue;
        }
        if (code > ' ' && code <= '~') {
            return Printed(room, std::snprintf(room.data(), room.size(),
                                               "payload character %zu ('%c') is outside the "
                                               "6-bit alphabet",
                                               i + 1, static_cast<char>(code)));
        }
        return Printed(room, std::snprintf(room.data(), room.size(),
                                           "payload character %zu (code 0x%02X) is outside the "
                                           "6-bit alphabet",
                                           i + 1, code));
    }
    return "payload refused";
}

}  // namespace tideload::nmeadump
