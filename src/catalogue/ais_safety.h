#pragma once

// AIS and safety sentences: parsers of VDM, VDO, ABM, BBM, TXT, ABK, ACK,
// ALR, ACA, ACS, SSD, VSD, AIQ and Smg; composers of ABK, ABM, ACA, ACK, ACS,
// ALR, BBM, SSD, VDM, VDO and VSD; and their rules in the AIS block of the
// store. Fragment assembly of VDM and VDO belongs to the sentence layer.

#include <cstddef>
#include <span>

#include "sentence/record.h"
#include "sentence/store.h"

namespace tideload {

bool ParseVdm(std::span<char> line, SentenceRecord& record);  // VDO too: same fields
bool ParseAbm(std::span<char> line, SentenceRecord& record);
bool ParseBbm(std::span<char> line, SentenceRecord& record);
bool ParseTxt(std::span<char> line, SentenceRecord& record);
bool ParseAbk(std::span<char> line, SentenceRecord& record);
bool ParseAck(std::span<char> line, SentenceRecord& record);
bool ParseAlr(std::span<char> line, SentenceRecord& record);
bool ParseAca(std::span<char> line, SentenceRecord& record);
bool ParseAcs(std::span<char> line, SentenceRecord& record);
bool ParseSsd(std::span<char> line, SentenceRecord& record);
bool ParseVsd(std::span<char> line, SentenceRecord& record);
bool ParseAiq(std::span<char> line, SentenceRecord& record);
bool ParseSmg(std::span<char> line, SentenceRecord& record);

bool ComposeVdm(char* text, std::size_t capacity, const SentenceRecord& record);  // VDO too
bool ComposeAbm(char* text, std::size_t capacity, const SentenceRecord& record);
bool ComposeBbm(char* text, std::size_t capacity, const SentenceRecord& record);
bool ComposeAbk(char* text, std::size_t capacity, const SentenceRecord& record);
bool ComposeAck(char* text, std::size_t capacity, const SentenceRecord& record);
bool ComposeAlr(char* text, std::size_t capacity, const SentenceRecord& record);
bool ComposeAca(char* text, std::size_t capacity, const SentenceRecord& record);
bool ComposeAcs(char* text, std::size_t capacity, const SentenceRecord& record);
bool ComposeSsd(char* text, std::size_t capacity, const SentenceRecord& record);
bool ComposeVsd(char* text, std::size_t capacity, const SentenceRecord& record);

void UpdateAca(SentenceStore& store, const SentenceRecord& record);
void UpdateAcs(SentenceStore& store, const SentenceRecord& record);
void UpdateSsd(SentenceStore& store, const SentenceRecord& record);
void UpdateVsd(SentenceStore& store, const SentenceRecord& record);
void UpdateAlr(SentenceStore& store, const SentenceRecord& record);
void UpdateAck(SentenceStore& store, const SentenceRecord& record);
void UpdateAbk(SentenceStore& store, const SentenceRecord& record);
void UpdateAbm(SentenceStore& store, const SentenceRecord& record);

void FetchAca(const SentenceStore& store, SentenceRecord& record);
void FetchAcs(const SentenceStore& store, SentenceRecord& record);
void FetchSsd(const SentenceStore& store, SentenceRecord& record);
void FetchVsd(const SentenceStore& store, SentenceRecord& record);
void FetchAlr(const SentenceStore& store, SentenceRecord& record);
void FetchAck(const SentenceStore& store, SentenceRecord& record);

}  // namespace tideload
