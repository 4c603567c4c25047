// Device text under wine: the device's texts are 8-bit (Latin-1), held as
// UTF-8 by the window's models, and must show with the device's own letters
// (when scripts/wine-window-tests names a device whose firmware version is
// "V1.0.3-éø"). Drawn through the ANSI calls they came out as "Ã©Ã¸".

#include "window_driver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "vcl/win32_utf16.h"

namespace tideload::test {
namespace {

using std::chrono::milliseconds;

// The columns of `area` where something is drawn over its background (the
// pixel at its lower right, which text never reaches): first and last,
// counted from the area's left; -1 when nothing is.
struct Ink {
    int left = -1;
    int right = -1;
};

Ink InkOf(HDC dc, const RECT& area) {
    const COLORREF ground = ::GetPixel(dc, area.right - 1, area.bottom - 1);
    Ink ink;
    for (int x = area.left; x < area.right; ++x) {
        for (int y = area.top; y < area.bottom; ++y) {
            if (::GetPixel(dc, x, y) != ground) {
                if (ink.left < 0) {
                    ink.left = x - area.left;
                }
                ink.right = x - area.left;
                break;
            }
        }
    }
    return ink;
}

// A memory canvas of one window's client size, compatible with its screen.
class Canvas {
  public:
    Canvas(HWND window, int width, int height) : window_(window) {
        HDC screen = ::GetDC(window_);
        dc_ = ::CreateCompatibleDC(screen);
        bitmap_ = ::CreateCompatibleBitmap(screen, width, height);
        old_ = ::SelectObject(dc_, bitmap_);
        ::ReleaseDC(window_, screen);
    }
    ~Canvas() {
        ::SelectObject(dc_, old_);
        ::DeleteObject(bitmap_);
        ::DeleteDC(dc_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    HDC Dc() const { return dc_; }

  private:
    HWND window_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
};

// Where `text` inks when DrawTextW draws it as a label in `font` on
// `ground`, in an area of `width` by `height`.
Ink DrawnInk(HWND window, const std::wstring& text, const TFont& font, COLORREF ground, int width,
             int height) {
    Canvas canvas(window, width, height);
    RECT area{0, 0, width, height};
    HBRUSH brush = ::CreateSolidBrush(ground);
    ::FillRect(canvas.Dc(), &area, brush);
    ::DeleteObject(brush);
    HFONT drawn = ::CreateFontW(-font.Height, 0, 0, 0, font.Bold ? FW_BOLD : FW_NORMAL,
                                font.Italic ? TRUE : FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                                DEFAULT_PITCH | FF_SWISS, Utf16(font.Name).c_str());
    const HGDIOBJ old = ::SelectObject(canvas.Dc(), drawn);
    ::SetBkMode(canvas.Dc(), TRANSPARENT);
    ::SetTextColor(canvas.Dc(), font.Color);
    ::DrawTextW(canvas.Dc(), text.c_str(), static_cast<int>(text.size()), &area,
                DT_TOP | DT_LEFT | DT_NOPREFIX);
    ::SelectObject(canvas.Dc(), old);
    ::DeleteObject(drawn);
    return InkOf(canvas.Dc(), area);
}

TEST(DeviceTextWindowTest, LettersBeyondAsciiShowAsTheDeviceSentThem) {
    const char* port = std::getenv("TIDELOAD_WINE_LATIN1_PORT");
    const char* package = std::getenv("TIDELOAD_WINE_PACKAGE");
    if (port == nullptr || package == nullptr) {
        GTEST_SKIP() << "TIDELOAD_WINE_LATIN1_PORT and TIDELOAD_WINE_PACKAGE name no device";
    }
    const std::string version = "V1.0.3-\xc3\xa9\xc3\xb8";  // V1.0.3-éø
    WindowDriver driver(EditionFirmware);
    TForm1& form = driver.Form();
    form.ProgramFolder = std::string(package) + '\\';
    ASSERT_TRUE(driver.RunToVersionPage(port, milliseconds(30000)));
    const TLabel& label = form.LabelFrmVerOriginal1;
    ASSERT_EQ(label.Caption(), version) << "the model holds the device's text in UTF-8";

    // The label as the window draws it, against the text drawn by DrawTextW
    // and against the letters the ANSI calls made of it.
    RECT client{};
    ::GetClientRect(driver.Handle(), &client);
    Canvas window(driver.Handle(), client.right, client.bottom);
    driver.Window().Renderer().Paint(window.Dc(), client);
    const RECT area = driver.Window().Renderer().AreaOf(label);
    ASSERT_FALSE(::IsRectEmpty(&area));
    const Ink shown = InkOf(window.Dc(), area);
    const COLORREF ground = ::GetPixel(window.Dc(), area.right - 1, area.bottom - 1);
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    const Ink right =
        DrawnInk(driver.Handle(), L"V1.0.3-\u00e9\u00f8", label.Font(), ground, width, height);
    const Ink garbled = DrawnInk(driver.Handle(), L"V1.0.3-\u00c3\u00a9\u00c3\u00b8", label.Font(),
                                 ground, width, height);
    ASSERT_GE(shown.left, 0) << "nothing drawn";
    EXPECT_NEAR(shown.left, right.left, 1);
    EXPECT_NEAR(shown.right, right.right, 1) << "drawn to " << shown.right << ", \"V1.0.3-éø\" to "
                                             << right.right << ", garbled to " << garbled.right;
    EXPECT_GT(garbled.right - right.right, 4) << "the two texts must differ in width";

    // The line in the log panel's memo, read back with GetWindowTextW.
    driver.Window().ShowLogPanel(true);
    HWND memo = driver.Window().Renderer().NativeOf(form.MemoRX);
    EXPECT_TRUE(driver.PumpUntil(
        [&] { return driver.TextOf(memo).find(version) != std::string::npos; }, milliseconds(5000)))
        << driver.TextOf(memo);

    driver.Click(form.SpeedButtonFrmVerWantToContinueNo);
    EXPECT_TRUE(driver.PumpUntil([&] { return form.Stage == StageIdle; }, milliseconds(10000)));
    EXPECT_EQ(driver.Boxes().Count(), 0) << driver.Boxes().Transcript();
}

}  // namespace
}  // namespace tideload::test
