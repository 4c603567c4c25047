#pragma once

#include <cstdint>
#include <cstring>

#include "catalogue/bodies.h"

namespace tideload {

#pragma pack(push, 1)

// One sentence in typed form: the header split from the address field, then
// the body of its sentence type.
struct SentenceRecord {
    char start;          // '$' or '!'
    char talker[3];      // two letters; "P" for proprietary sentences
    char formatter[4];   // three letters; "Q" for a query; the name of a maker's sentence
    char subtype;        // the letter of the maker's long form, else 0
    std::uint8_t group;  // SentenceGroup
    SentenceBody body;
};

#pragma pack(pop)

static_assert(sizeof(SentenceRecord) == 10 + 83, "header of 10 bytes, body of 83");

// True when the record's formatter is `name`. Both are NUL-terminated within
// four bytes, so comparing the four bytes at once is comparing the texts.
inline bool IsFormatter(const SentenceRecord& record, const char (&name)[4]) {
    return std::memcmp(record.formatter, name, sizeof record.formatter) == 0;
}

}  // namespace tideload
