#include "vcl/win32_utf16.h"

#include <gtest/gtest.h>

namespace tideload {
namespace {

struct Case {
    const char* legend;
    std::string utf8;
    std::wstring utf16;
};

const Case kCases[] = {
    {"empty", "", L""},
    {"plain ASCII", "COM7", L"COM7"},
    {"Greek, outside the ANSI code page", "\xCE\x95\xCE\xBB\xCE\xAD\xCE\xBD\xCE\xB7",
     L"\x0395\x03BB\x03AD\x03BD\x03B7"},
    {"a character beyond 16 bits, as a surrogate pair", "\xF0\x9F\x9A\xA2", L"\xD83D\xDEA2"},
};

TEST(Utf16Test, ConvertsBothWays) {
    for (const Case& c : kCases) {
        EXPECT_EQ(Utf16(c.utf8), c.utf16) << c.legend;
        EXPECT_EQ(Utf8(c.utf16), c.utf8) << c.legend;
    }
}

}  // namespace
}  // namespace tideload
