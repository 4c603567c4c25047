#pragma once

// Navigation sentences: parsers of DTM, GBS, GGA, GLL, GNS, GRS, GSA, GST,
// GSV, RMC, VTG, ZDA, HDT, ROT, VBW, OSD, RMA and WPL; composers of RMC, GBS,
// GSA and HDT; and their rules in the position and heading blocks of the
// store. Parsers read a prepared line (empty fields hold one space) and
// answer false for a wrong field count or a value outside its range.

#include <cstddef>
#include <span>

#include "sentence/record.h"
#include "sentence/store.h"

namespace tideload {

bool ParseDtm(std::span<char> line, SentenceRecord& record);
bool ParseGbs(std::span<char> line, SentenceRecord& record);
bool ParseGga(std::span<char> line, SentenceRecord& record);
bool ParseGll(std::span<char> line, SentenceRecord& record);
bool ParseGns(std::span<char> line, SentenceRecord& record);
bool ParseGrs(std::span<char> line, SentenceRecord& record);
bool ParseGsa(std::span<char> line, SentenceRecord& record);
bool ParseGst(std::span<char> line, SentenceRecord& record);
bool ParseGsv(std::span<char> line, SentenceRecord& record);
bool ParseRmc(std::span<char> line, SentenceRecord& record);
bool ParseVtg(std::span<char> line, SentenceRecord& record);
bool ParseZda(std::span<char> line, SentenceRecord& record);
bool ParseHdt(std::span<char> line, SentenceRecord& record);
bool ParseRot(std::span<char> line, SentenceRecord& record);
bool ParseVbw(std::span<char> line, SentenceRecord& record);
bool ParseOsd(std::span<char> line, SentenceRecord& record);
bool ParseRma(std::span<char> line, SentenceRecord& record);
bool ParseWpl(std::span<char> line, SentenceRecord& record);

bool ComposeRmc(char* text, std::size_t capacity, const SentenceRecord& record);
bool ComposeGbs(char* text, std::size_t capacity, const SentenceRecord& record);
bool ComposeGsa(char* text, std::size_t capacity, const SentenceRecord& record);
bool ComposeHdt(char* text, std::size_t capacity, const SentenceRecord& record);

void UpdateGga(SentenceStore& store, const SentenceRecord& record);
void UpdateGll(SentenceStore& store, const SentenceRecord& record);
void UpdateRmc(SentenceStore& store, const SentenceRecord& record);
void UpdateZda(SentenceStore& store, const SentenceRecord& record);
void UpdateGbs(SentenceStore& store, const SentenceRecord& record);
void UpdateGsa(SentenceStore& store, const SentenceRecord& record);
void UpdateVtg(SentenceStore& store, const SentenceRecord& record);
void UpdateHdt(SentenceStore& store, const SentenceRecord& record);

void FetchRmc(const SentenceStore& store, SentenceRecord& record);
void FetchGbs(const SentenceStore& store, SentenceRecord& record);
void FetchGsa(const SentenceStore& store, SentenceRecord& record);
void FetchHdt(const SentenceStore& store, SentenceRecord& record);

}  // namespace tideload
