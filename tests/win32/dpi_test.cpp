// The Win32 window at the screen's DPI: the client, a child control and its
// font at 96 and at 144 DPI (scripts/wine-window-tests runs the window's
// tests in a prefix of each), and the move to a screen of the other DPI
// (WM_DPICHANGED, which wine does not raise by itself).

#include "window_driver.h"

#include <gtest/gtest.h>

#include <optional>

namespace tideload::test {
namespace {

using std::chrono::milliseconds;
constexpr milliseconds kStepLimit{10000};

// What the window shows at a DPI, in its pixels.
struct Sizes {
    UINT dpi;
    SIZE client;
    SIZE startButton;  // the Start button's window
    LONG startFont;    // its font's height (negative: the character height)
};

constexpr Sizes kSizes[] = {
    {96, {552, 430}, {145, 66}, -27},
    {144, {828, 645}, {218, 99}, -41},
};

std::optional<Sizes> SizesAt(UINT dpi) {
    for (const Sizes& sizes : kSizes) {
        if (sizes.dpi == dpi) {
            return sizes;
        }
    }
    return std::nullopt;
}

SIZE SizeOf(const RECT& area) {
    return SIZE{area.right - area.left, area.bottom - area.top};
}

void ExpectSizes(WindowDriver& driver, const Sizes& expected) {
    EXPECT_EQ(driver.Window().Renderer().Dpi(), expected.dpi);
    RECT client{};
    ::GetClientRect(driver.Handle(), &client);
    EXPECT_EQ(SizeOf(client).cx, expected.client.cx) << "at " << expected.dpi << " DPI";
    EXPECT_EQ(SizeOf(client).cy, expected.client.cy) << "at " << expected.dpi << " DPI";
    HWND start = driver.Window().Renderer().NativeOf(driver.Form().SpeedButtonStart);
    RECT button{};
    ::GetWindowRect(start, &button);
    EXPECT_EQ(SizeOf(button).cx, expected.startButton.cx) << "at " << expected.dpi << " DPI";
    EXPECT_EQ(SizeOf(button).cy, expected.startButton.cy) << "at " << expected.dpi << " DPI";
    LOGFONTA font{};
    ::GetObjectA(reinterpret_cast<HFONT>(::SendMessageA(start, WM_GETFONT, 0, 0)), sizeof font,
                 &font);
    EXPECT_EQ(font.lfHeight, expected.startFont) << "at " << expected.dpi << " DPI";
    // Where the renderer says the button is, the button's window is.
    ::MapWindowPoints(nullptr, driver.Handle(), reinterpret_cast<POINT*>(&button), 2);
    const RECT area = driver.Window().Renderer().AreaOf(driver.Form().SpeedButtonStart);
    EXPECT_TRUE(::EqualRect(&button, &area) != FALSE) << "at " << expected.dpi << " DPI";
}

TEST(DpiTest, TheClientAndTheControlsFollowTheScreensDpi) {
    const std::optional<Sizes> expected = SizesAt(RunDpi());
    ASSERT_TRUE(expected.has_value()) << "no sizes for " << RunDpi() << " DPI";
    WindowDriver driver{EditionFirmware};
    ASSERT_TRUE(
        driver.PumpUntil([&] { return ::IsWindowVisible(driver.Handle()) != FALSE; }, kStepLimit));
    ExpectSizes(driver, *expected);
}

TEST(DpiTest, AMoveToAScreenOfAnotherDpiRescalesTheWindow) {
    const std::optional<Sizes> here = SizesAt(RunDpi());
    ASSERT_TRUE(here.has_value()) << "no sizes for " << RunDpi() << " DPI";
    const Sizes& there = here->dpi == 96 ? kSizes[1] : kSizes[0];
    WindowDriver driver{EditionFirmware};
    ASSERT_TRUE(
        driver.PumpUntil([&] { return ::IsWindowVisible(driver.Handle()) != FALSE; }, kStepLimit));
    for (const Sizes* target : {&there, &*here}) {
        // The system suggests the window's place at the new DPI; its size
        // there is the window's own business.
        RECT suggested{};
        ::GetWindowRect(driver.Handle(), &suggested);
        ::SendMessageA(driver.Handle(), WM_DPICHANGED, MAKEWPARAM(target->dpi, target->dpi),
                       reinterpret_cast<LPARAM>(&suggested));
        static_cast<void>(driver.PumpUntil([] { return false; }, milliseconds(100)));
        ExpectSizes(driver, *target);
    }
}

}  // namespace
}  // namespace tideload::test
