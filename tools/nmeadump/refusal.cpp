#include "refusal.h"

#include <cstring>

#include "sentence/formatter_table.h"
#include "sentence/framing.h"

namespace tideload::nmeadump {

std::string RefusalReason(const char* line) {
    char copy[kReceiveBufferSize] = {};
    if (!CopySentence(copy, sizeof copy, line, kMaxLibraryLine)) {
        return "longer than " + std::to_string(kMaxLibraryLine) + " characters";
    }
    if (!HasLineEnd(copy)) {
        return "no CR LF at the end";
    }
    if (!VerifyChecksum(copy)) {
        return std::strchr(copy, '*') == nullptr ? "no check sum" : "check sum does not match";
    }
    DropTextAfterChecksum(copy);
    if (!FillEmptyFields(copy, sizeof copy)) {
        return "too long once its empty fields are filled";
    }
    SentenceRecord record{};
    char* start = ReadHeader(copy, record);
    const std::string formatter(record.formatter,
                                strnlen(record.formatter, sizeof record.formatter));
    const FormatterRow* row = FindFormatter(record.formatter);
    if (row == nullptr || row->parse == nullptr) {
        return "no parser for formatter \"" + formatter + "\"";
    }
    const std::size_t room = sizeof copy - static_cast<std::size_t>(start - copy);
    if (!ReadAsLongestForm(start, room, row->fieldForms)) {
        return "\"" + formatter + "\" with " + std::to_string(FieldCount(start)) +
               " data fields, a count it is not sent with";
    }
    return "the parser of \"" + formatter + "\" refused the fields";
}

}  // namespace tideload::nmeadump
