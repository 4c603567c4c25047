#pragma once

// Test helpers: decode a framed sentence through the sentence layer and
// compose its records.

#include <cstdio>
#include <string>
#include <string_view>

#include "sentence/sentence_layer.h"
#include "support/sentence_text.h"

namespace tideload::test {

// True when the layer read the sentence into its received record.
inline bool Accepts(SentenceLayer& layer, std::string_view text, char start = '$') {
    const std::string line = Framed(text, start);
    return layer.DecodeSentence(line.c_str()) != DecodeResult::Refused;
}

// Composes the transmit record as it stands (no store fetch).
inline std::string Composed(const SentenceRecord& record) {
    char text[100];
    if (!SentenceLayer::ComposeByType(text, sizeof text, record)) {
        return "<compose failed>";
    }
    return text;
}

// A transmit record with its address set.
inline SentenceRecord Addressed(const char* talker, const char* formatter) {
    SentenceRecord record{};
    std::snprintf(record.talker, sizeof record.talker, "%s", talker);
    std::snprintf(record.formatter, sizeof record.formatter, "%s", formatter);
    return record;
}

}  // namespace tideload::test

namespace tideload::test {

// Encodes formatter from the layer's store, as the engine asks for it.
inline std::string Encoded(SentenceLayer& layer, const char* formatter, const char* talker) {
    char text[100];
    if (!layer.EncodeSentence(text, sizeof text, formatter, talker)) {
        return "<encode failed>";
    }
    return text;
}

}  // namespace tideload::test
