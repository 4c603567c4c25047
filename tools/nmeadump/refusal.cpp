#include "refusal.h"

#include <cstring>

#include "sentence/formatter_table.h"
#include "sentence/framing.h"

namespace tideload::nmeadump {

std::string RefusalReason(const char* line) {
    char copy[kReceiveBufferSize] = {};
    std::memcpy(copy, line, strnlen(line, kMaxReceivedLine));
    if (!HasLineEnd(copy)) {
        return "no CR LF at the end";
    }
    if (!VerifyChecksum(copy)) {
        return std::strchr(copy, '*') == nullptr ? "no check sum" : "check sum does not match";
    }
    if (!FillEmptyFields(copy, sizeof copy)) {
        return "too long once its empty fields are filled";
    }
    SentenceRecord record{};
    ReadHeader(copy, record);
    const std::string formatter(record.formatter,
                                strnlen(record.formatter, sizeof record.formatter));
    const FormatterRow* row = FindFormatter(record.formatter);
    if (row == nullptr || row->parse == nullptr) {
        return "no parser for formatter \"" + formatter + "\"";
    }
    return "the parser of \"" + formatter + "\" refused the fields";
}

}  // namespace tideload::nmeadump
