#pragma once

// Field texts shared by the navigation and AIS composers. Each writes one
// field (or, for positions, four) into a small buffer, empty when the value
// is outside what the sentence prints.

#include <cstddef>

#include "sentence/field_codecs.h"

namespace tideload {

inline constexpr std::size_t kFieldTextSize = 48;  // the widest float "%.2f" and its sign
using FieldText = char[kFieldTextSize];

// Composed reals below this are their sentinel and written empty.
inline constexpr float kLowestWrittenReal = -99999.0F;

// "%*.*f" when value is at least -99999, else empty.
void RealText(FieldText& out, float value, int width, int precision);

// hhmmss.ss when available, else empty.
void TimeText(FieldText& out, const TimeOfDay& time, bool available);

// The character itself; empty for 0, which would end the sentence text.
void CharacterText(FieldText& out, char value);

// A position as four fields: ddmm.<fraction>,N/S,dddmm.<fraction>,E/W with
// fractionDigits 5 (hundred-thousandths) or 2 (hundredths) of a minute; four
// empty fields when the latitude or longitude is not available.
void PositionText(FieldText& out, const Position& position, int fractionDigits);

// True when snprintf's result fits the capacity.
bool Fits(int written, std::size_t capacity);

}  // namespace tideload
