#include "sentence/query.h"

#include <cstring>

#include "sentence/field_codecs.h"
#include "sentence/framing.h"

namespace tideload {

// $--ccQ,fff — the address field names requester and addressed device; the
// one data field is the formatter asked for.
bool ParseQuery(std::span<char> line, SentenceRecord& record) {
    if (!HasFieldCount(line.data(), line.size(), 1) || NextField(line.data(), ",") == nullptr) {
        return false;
    }
    const char* requested = NextField(nullptr, "*");
    if (requested == nullptr) {
        return false;
    }
    std::memset(record.body.query.formatter, 0, sizeof record.body.query.formatter);
    return CopyField(record.body.query.formatter, sizeof record.body.query.formatter, requested);
}

}  // namespace tideload
