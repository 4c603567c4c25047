#pragma once

// Navigation sentences: parsers of DTM, GBS, GGA, GLL, GNS, GRS, GSA, GST,
// GSV, RMC, VTG, ZDA, HDT, ROT, VBW, OSD, RMA and WPL; composers of RMC, GBS,
// GSA and HDT; and their rules in the position and heading blocks of the
// store. Parsers read a prepared line (empty fields hold one space) and
// answer false for a wrong field count or a value outside its range.

#include <cstddef>

#include "sentence/record.h"
#include "sentence/store.h"

namespace tideload {

bool ParseDtm(char* line, SentenceRecord& record);
bool ParseGbs(char* line, SentenceRecord& record);
bool ParseGga(char* line, SentenceRecord& record);
bool ParseGll(char* line, SentenceRecord& record);
bool ParseGns(char* line, SentenceRecord& record);
bool ParseGrs(char* line, SentenceRecord& record);
bool ParseGsa(char* line, SentenceRecord& record);
bool ParseGst(char* line, SentenceRecord& record);
bool ParseGsv(char* line, SentenceRecord& record);
bool ParseRmc(char* line, SentenceRecord& record);
bool ParseVtg(char* line, SentenceRecord& record);
bool ParseZda(char* line, SentenceRecord& record);
bool ParseHdt(char* line, SentenceRecord& record);
bool ParseRot(char* line, SentenceRecord& record);
bool ParseVbw(char* line, SentenceRecord& record);
bool ParseOsd(char* line, SentenceRecord& record);
bool ParseRma(char* line, SentenceRecord& record);
bool ParseWpl(char* line, SentenceRecord& record);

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
