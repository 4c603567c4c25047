#pragma once

// The text form of one sentence: the checks and preparation a received line
// goes through before its parser reads it, the splitting of the address field
// into the record header, the field tokenizer parsers use, and the closing of
// a composed sentence with its check sum.
//
// Receive order: HasLineEnd, VerifyChecksum, FillEmptyFields, ReadHeader, then
// the parser, which calls HasFieldCount and then NextField.

#include <cstddef>
#include <span>

#include "sentence/record.h"

namespace tideload {

// A line from the device is at most 82 characters including CR LF; the
// upgrade's receive path holds to that.
inline constexpr std::size_t kMaxReceivedLine = 82;
// After filling empty fields a line must stay below 99 characters, so a
// buffer of 100 holds it with its NUL.
inline constexpr std::size_t kMaxFilledLine = 98;
inline constexpr std::size_t kReceiveBufferSize = 100;
// Other callers (logs of real receivers, whose lines may run past 82) may
// hand in lines up to what filling leaves room for.
inline constexpr std::size_t kMaxLibraryLine = kMaxFilledLine;

// The maker's mnemonic of the long proprietary form "$PQXN,<letter>,<name>".
inline constexpr char kMakerMnemonic[] = "QXN";

// True when the line ends with CR LF.
bool HasLineEnd(const char* line);
// The same for a line whose length the caller knows: the receive path finds
// it once and carries it through every step below.
bool HasLineEnd(const char* line, std::size_t length);

// 0 to 15 for a hexadecimal digit of either case, -1 for anything else.
int HexDigitValue(char c);

// XOR of the characters between the start character and "*" against the two
// hexadecimal digits after it (either case). A missing check sum, or one
// with a character that is not a hexadecimal digit, rejects the line.
bool VerifyChecksum(const char* line);
bool VerifyChecksum(const char* line, std::size_t length);

// The length of the sentence a line holds: the whole line, less any text a
// receiver appended after the two check-sum digits (which is not part of the
// sentence and does not count against its limit).
std::size_t SentenceLength(const char* line);

// Copies the sentence of a line (SentenceLength characters: up to the
// check-sum digits, then the line's own last two characters, its line end)
// with a NUL into dest of the given capacity, and sets copied to its length.
// False, dest untouched, when the sentence is longer than limit or does not
// fit.
bool CopySentence(char* dest, std::size_t capacity, const char* line, std::size_t limit,
                  std::size_t& copied);

// Cuts what follows the two check-sum digits (some receivers append their
// own text there, as in "*4A,b003660465") and closes the line with CR LF
// again. A line without that text is left as it is.
void DropTextAfterChecksum(char* line);
// The same for a line of `length` characters; answers the length after.
std::size_t DropTextAfterChecksum(char* line, std::size_t length);

// Puts one space into every empty field, in place. The line's buffer has
// the given capacity; a result of 99 characters or more, or one that would
// not fit the buffer, rejects the line and leaves it unchanged.
bool FillEmptyFields(char* line, std::size_t capacity);
// The same for a line of `length` characters; `length` becomes the filled
// line's (and stays as it was when the line is refused).
bool FillEmptyFields(char* line, std::size_t& length, std::size_t capacity);

// Fills the record header from the prepared line and returns where the
// sentence's parser starts reading. The maker's long form "$PQXN,A,DBG,..."
// is rewritten in place to "$PDBG,..." and its letter kept in subtype. A "Q"
// in the fifth place makes a query only when the line has one data field.
char* ReadHeader(char* line, SentenceRecord& record);

// True when the line holds exactly count commas.
bool HasFieldCount(const char* line, int count);
bool HasFieldCount(const char* line, std::size_t length, int count);

// The number of commas of the line: its data fields.
int FieldCount(const char* line);
int FieldCount(const char* line, std::size_t length);

// Appends empty fields (each one space, as filling leaves them) before the
// "*" of a prepared line until it has count data fields. False, with the
// line unchanged, when it has more already, has no "*", or the result would
// not fit capacity bytes.
bool AppendEmptyFields(char* line, std::size_t capacity, int count);

// Tokenizer with one saved position: with a line it starts there, with
// nullptr it continues. Only the first character of delimiters counts. A
// last field without its delimiter is not returned (parsers end with "*").
// Leading spaces are skipped unless the field is spaces only.
char* NextField(char* line, const char* delimiters);

// A field cut in place by SplitFields: its text, NUL-terminated, and the
// characters before that NUL.
struct SplitField {
    char* text;
    std::size_t length;
};

// The one-pass form of BeginFields followed by a TakeField for every data
// field and a TakeLastField for the last, for parsers that take them all:
// fields[0] gets the address field and fields[1..] the data fields, each
// NUL-terminated in place with leading spaces skipped as NextField skips
// them. `line` holds the characters before the line's NUL. False when the
// line does not hold exactly fields.size() - 1 commas (at least one), or its
// last field has no "*" after it. NextField's walk is left alone.
bool SplitFields(std::span<char> line, std::span<SplitField> fields);

// Closes a composed sentence in place: "*", two upper-case hexadecimal digits,
// CR LF and NUL after the text. False when the text has no NUL within
// capacity or the closing does not fit.
bool AppendChecksum(char* text, std::size_t capacity);

}  // namespace tideload
