#pragma once

// Every formatter the sentence layer knows, in one table: its sentence group,
// its parser, its composer and its store rules. Classification, the parse and
// compose dispatch and the store update/fetch all walk this one table, so
// adding a sentence is one row (in formatter_table.cpp) plus its functions.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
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
// short form for the maker's sentences): the characters before its NUL.
// False rejects the sentence.
using ParseFn = bool (*)(std::span<char> line, SentenceRecord& record);
// Writes the sentence from its start character through the last data field,
// without "*", into text of the given capacity; false when it does not fit.
using ComposeFn = bool (*)(char* text, std::size_t capacity, const SentenceRecord& record);
// Copies a received record's fields into the store.
using UpdateFn = void (*)(SentenceStore& store, const SentenceRecord& record);
// Copies the store's fields into a record about to be composed.
using FetchFn = void (*)(const SentenceStore& store, SentenceRecord& record);

// The data-field counts a formatter is read in, one bit per count (bit n:
// n data fields), for sentences that receivers send in the forms of several
// editions. 0: the parser checks its own count.
constexpr std::uint32_t FieldForms(std::initializer_list<int> counts) {
    std::uint32_t forms = 0;
    for (const int count : counts) {
        forms |= std::uint32_t{1} << count;
    }
    return forms;
}

struct FormatterRow {
    char key[4];  // exact, case-sensitive, NUL-padded ("Q", "Smg")
    SentenceGroup group;
    ParseFn parse;
    ComposeFn compose;
    UpdateFn update;
    FetchFn fetch;
    // The parser reads the longest form; a line in a shorter one gets its
    // missing trailing fields as empty ones first.
    std::uint32_t fieldForms = 0;
};

// The rows in classification order (groups 1 to 7 as listed, then the
// formatters of no group and the query).
std::span<const FormatterRow> FormatterTable();

// The row whose key equals the record's formatter, or nullptr.
const FormatterRow* FindFormatter(const char* formatter);

// With forms of several counts: true when the prepared line (in a buffer of
// capacity bytes) has one of them, after appending the empty fields that
// make it the longest. Without forms (0): true, the line unchanged. `length`
// is the line's, and becomes the longer line's.
bool ReadAsLongestForm(char* line, std::size_t& length, std::size_t capacity, std::uint32_t forms);

// 88 for every formatter beginning with "Q"; otherwise the group of the
// first equal key; 0 when none matches. Reads only formatter.
SentenceGroup ClassifyFormatter(const SentenceRecord& record);
// The same where the caller has looked the formatter's row up already (row
// is FindFormatter's answer for record.formatter).
SentenceGroup ClassifyFormatter(const SentenceRecord& record, const FormatterRow* row);

}  // namespace tideload
