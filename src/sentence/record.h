#pragma once

#include <cstdint>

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

}  // namespace tideload
