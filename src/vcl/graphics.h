#pragma once

#include <cstdint>
#include <string>

namespace tideload {

// A colour as the component layer stores it: 0x00BBGGRR. Kept in this form
// because the wizard does arithmetic on it; converted to RGB only to render.
using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clSkyBlue = 0xF0CAA6;
inline constexpr TColor clCream = 0xF0FBFF;
inline constexpr TColor cl3DLight = 0xE3E3E3;

inline constexpr std::uint8_t RedOf(TColor colour) {
    return static_cast<std::uint8_t>(colour & 0xFF);
}
inline constexpr std::uint8_t GreenOf(TColor colour) {
    return static_cast<std::uint8_t>((colour >> 8) & 0xFF);
}
inline constexpr std::uint8_t BlueOf(TColor colour) {
    return static_cast<std::uint8_t>((colour >> 16) & 0xFF);
}

// Height is the character height in pixels.
struct TFont {
    std::string Name = "Arial";
    int Height = 13;
    bool Bold = false;
    bool Italic = false;
    TColor Color = clBlack;

    bool operator==(const TFont&) const = default;
};

}  // namespace tideload
