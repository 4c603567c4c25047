#pragma once

// The maker's proprietary sentences MID, BDY, TST, FRQ, BTH, DBG, TPS and MOB:
// parsers (which always see the short form "$P<name>,..."), composers (short
// form; DBG in the long form "$PQXN,<letter>,DBG,..." while subtype holds
// 'A'..'Z'), and their store rules in the proprietary block.

#include <cstddef>
#include <span>

#include "sentence/record.h"
#include "sentence/store.h"

namespace tideload {

bool ParseMid(std::span<char> line, SentenceRecord& record);
bool ParseBdy(std::span<char> line, SentenceRecord& record);
bool ParseTst(std::span<char> line, SentenceRecord& record);
bool ParseFrq(std::span<char> line, SentenceRecord& record);
bool ParseBth(std::span<char> line, SentenceRecord& record);
bool ParseDbg(std::span<char> line, SentenceRecord& record);
bool ParseTps(std::span<char> line, SentenceRecord& record);
bool ParseMob(std::span<char> line, SentenceRecord& record);

bool ComposeMid(char* text, std::size_t capacity, const SentenceRecord& record);
bool ComposeBdy(char* text, std::size_t capacity, const SentenceRecord& record);
bool ComposeTst(char* text, std::size_t capacity, const SentenceRecord& record);
bool ComposeFrq(char* text, std::size_t capacity, const SentenceRecord& record);
bool ComposeBth(char* text, std::size_t capacity, const SentenceRecord& record);
bool ComposeDbg(char* text, std::size_t capacity, const SentenceRecord& record);
bool ComposeTps(char* text, std::size_t capacity, const SentenceRecord& record);
bool ComposeMob(char* text, std::size_t capacity, const SentenceRecord& record);

void UpdateMid(SentenceStore& store, const SentenceRecord& record);
void UpdateBdy(SentenceStore& store, const SentenceRecord& record);
void UpdateTst(SentenceStore& store, const SentenceRecord& record);
void UpdateFrq(SentenceStore& store, const SentenceRecord& record);
void UpdateBth(SentenceStore& store, const SentenceRecord& record);
// Also marks items with a code from 0 to 999 fresh and keeps the letter.
void UpdateDbg(SentenceStore& store, const SentenceRecord& record);
void UpdateTps(SentenceStore& store, const SentenceRecord& record);
void UpdateMob(SentenceStore& store, const SentenceRecord& record);

void FetchMid(const SentenceStore& store, SentenceRecord& record);
void FetchBdy(const SentenceStore& store, SentenceRecord& record);
void FetchTst(const SentenceStore& store, SentenceRecord& record);
void FetchFrq(const SentenceStore& store, SentenceRecord& record);
void FetchBth(const SentenceStore& store, SentenceRecord& record);
// Also copies the stored letter into subtype.
void FetchDbg(const SentenceStore& store, SentenceRecord& record);
void FetchTps(const SentenceStore& store, SentenceRecord& record);
void FetchMob(const SentenceStore& store, SentenceRecord& record);

}  // namespace tideload
