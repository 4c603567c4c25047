#pragma once

// Every formatter the sentence layer knows, in one table: its sentence group,
// its parser, its composer and its store rules. Classification, the parse and
// compose dispatch and the store update/fetch all walk this one table, so
// adding a sentence is one row (in formatter_table.cpp) plus its functions.

#include <cstddef>
#include <cstdint>
#include <span>

#include "sentence/record.h"
#include "sentence/store.h"

namespace tideload {

enum SentenceGroup : std::uint8_t {
    GroupUnknown = 0,
    GroupPosition = 1,
    GroupHeading = 2,
    GroupLongRange = 3,
    GroupAis = 4,
    GroupDsc = 5,
    GroupProprietary = 6,
    GroupOther = 7,
    GroupQuery = 88,
};

// Reads the body from the line as the parser's header step left it (the
// short form for the maker's sentences); false rejects the sentence.
using ParseFn = bool (*)(char* line, SentenceRecord& record);
// Writes the sentence from its start character through the last data field,
// without "*", into text of the given capacity; false when it does not fit.
using ComposeFn = bool (*)(char* text, std::size_t capacity, const SentenceRecord& record);
// Copies a received record's fields into the store.
using UpdateFn = void (*)(SentenceStore& store, const SentenceRecord& record);
// Copies the store's fields into a record about to be composed.
using FetchFn = void (*)(const SentenceStore& store, SentenceRecord& record);

struct FormatterRow {
    char key[4];  // exact, case-sensitive, NUL-padded ("Q", "Smg")
    SentenceGroup group;
    ParseFn parse;
    ComposeFn compose;
    UpdateFn update;
    FetchFn fetch;
};

// The rows in classification order (groups 1 to 7 as listed, then the
// formatters of no group and the query).
std::span<const FormatterRow> FormatterTable();

// The row whose key equals the record's formatter, or nullptr.
const FormatterRow* FindFormatter(const char* formatter);

// 88 for every formatter beginning with "Q"; otherwise the group of the
// first equal key; 0 when none matches. Reads only formatter.
SentenceGroup ClassifyFormatter(const SentenceRecord& record);

}  // namespace tideload
