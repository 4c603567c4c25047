// The Win32 window under wine: its frame, pages, buttons, the system's
// message boxes, the log panel's context menu, a full upgrade against the
// simulated device on a COM-mapped pseudo-terminal and one that fails and
// saves its log (when scripts/wine-window-tests names the devices).

#include "window_driver.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <dbt.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <system_error>

#include "vcl/win32_utf16.h"
#include "wizard/support_log_text.h"

namespace tideload::test {
namespace {

using std::chrono::milliseconds;
constexpr milliseconds kStepLimit{10000};

struct EditionCase {
    const char* legend;
    std::uint8_t edition;
    const char* caption;
    const char* newVersion;    // shown on the version page of the test package
    const char* portVariable;  // names the COM port of this edition's simulated device
};

void PrintTo(const EditionCase& edition, std::ostream* out) {
    *out << edition.legend;
}

const EditionCase kEditions[] = {
    {"firmware_edition", EditionFirmware, "Zelkor AIS Class A Firmware Upgrade", "V2.4.1",
     "TIDELOAD_WINE_FIRMWARE_PORT"},
    {"bootloader_edition", EditionBootloader, "Zelkor AIS Class A Bootloader Upgrade",
     "B1.1.0, B1.2.0", "TIDELOAD_WINE_BOOTLOADER_PORT"},
};

std::string EditionName(const ::testing::TestParamInfo<EditionCase>& param) {
    return param.param.legend;
}

class WindowTest : public ::testing::TestWithParam<EditionCase> {
  protected:
    WindowDriver driver{GetParam().edition};
    TForm1& form = driver.Form();

    bool OnPage(const TTabSheet& page) {
        return form.PageControlFirmwareUpgradeStage.ActivePage() == &page;
    }
    bool Visible(const TControl& model) {
        return ::IsWindowVisible(driver.Window().Renderer().NativeOf(model)) != FALSE;
    }
};

TEST_P(WindowTest, FrameCaptionAndStartPage) {
    ASSERT_TRUE(
        driver.PumpUntil([&] { return ::IsWindowVisible(driver.Handle()) != FALSE; }, kStepLimit));
    EXPECT_EQ(driver.TextOf(driver.Handle()), GetParam().caption);
    EXPECT_EQ(driver.Window().Renderer().Dpi(), RunDpi());
    RECT client{};
    ::GetClientRect(driver.Handle(), &client);
    EXPECT_EQ(client.right - client.left, AtRunDpi(552));
    EXPECT_EQ(client.bottom - client.top, AtRunDpi(430));
    const auto style = static_cast<DWORD>(::GetWindowLongPtrA(driver.Handle(), GWL_STYLE));
    EXPECT_NE(style & WS_MINIMIZEBOX, 0u);
    EXPECT_EQ(style & (WS_MAXIMIZEBOX | WS_THICKFRAME), 0u);

    EXPECT_TRUE(OnPage(form.TabSheetStart));
    EXPECT_FALSE(Visible(form.cbxComPort));
    EXPECT_TRUE(Visible(form.ProgressBar2));
    RECT memo{};
    ::GetWindowRect(driver.Window().Renderer().NativeOf(form.MemoRX), &memo);
    ::MapWindowPoints(nullptr, driver.Handle(), reinterpret_cast<POINT*>(&memo), 2);
    EXPECT_GE(memo.top, client.bottom) << "the log panel lies below the client";
}

// Where the window's tooltip control shows `hint`, in the window's client:
// the area of its tool with that text (a tool tied to a control's window
// covers that window while it is visible), empty when the tool lies
// nowhere; nullopt without one.
std::optional<RECT> TipAreaOf(HWND window, const std::string& hint) {
    struct Search {
        HWND owner;
        HWND tips;
    } search{window, nullptr};
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND candidate, LPARAM out) -> BOOL {
            auto& found = *reinterpret_cast<Search*>(out);
            char type[32] = {};
            ::GetClassNameA(candidate, type, sizeof type);
            if (std::string(type) == TOOLTIPS_CLASSA &&
                ::GetWindow(candidate, GW_OWNER) == found.owner) {
                found.tips = candidate;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (search.tips == nullptr) {
        return std::nullopt;
    }
    const auto count = ::SendMessageA(search.tips, TTM_GETTOOLCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char text[256] = {};
        TOOLINFOA tool{};
        tool.cbSize = sizeof tool;
        tool.lpszText = text;
        if (::SendMessageA(search.tips, TTM_ENUMTOOLSA, static_cast<WPARAM>(i),
                           reinterpret_cast<LPARAM>(&tool)) == 0 ||
            hint != text) {
            continue;
        }
        if ((tool.uFlags & TTF_IDISHWND) == 0) {
            return tool.rect;
        }
        const auto control = reinterpret_cast<HWND>(tool.uId);
        RECT area{};
        if (::IsWindowVisible(control) != FALSE) {
            ::GetWindowRect(control, &area);
            ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&area), 2);
        }
        return area;
    }
    return std::nullopt;
}

TEST_P(WindowTest, StartShowsTheConnectionPageAndCancelGoesBack) {
    // The Start button's hint shows over it, as long as it is shown.
    const std::optional<RECT> tip = TipAreaOf(driver.Handle(), form.SpeedButtonStart.Hint());
    ASSERT_TRUE(tip.has_value()) << "no tooltip tool for \"" << form.SpeedButtonStart.Hint() << '"';
    const RECT start = driver.Window().Renderer().AreaOf(form.SpeedButtonStart);
    EXPECT_TRUE(::EqualRect(&*tip, &start) != FALSE);

    driver.Click(form.SpeedButtonStart);
    ASSERT_TRUE(driver.PumpUntil([&] { return OnPage(form.TabSheetConnectDevice); }, kStepLimit))
        << driver.Boxes().Transcript();
    EXPECT_TRUE(Visible(form.cbxComPort));
    const RECT hidden = TipAreaOf(driver.Handle(), form.SpeedButtonStart.Hint()).value_or(start);
    EXPECT_TRUE(::IsRectEmpty(&hidden) != FALSE) << "the hint of a button the page hides";
    EXPECT_TRUE(Visible(form.RadioButtonConnectionModeManual));
    HWND manual = driver.Window().Renderer().NativeOf(form.RadioButtonConnectionModeManual);
    EXPECT_EQ(driver.TextOf(manual), form.RadioButtonConnectionModeManual.Caption());
    EXPECT_EQ(::SendMessageA(manual, BM_GETCHECK, 0, 0), BST_CHECKED);
    LOGFONTA font{};
    ::GetObjectA(reinterpret_cast<HFONT>(::SendMessageA(manual, WM_GETFONT, 0, 0)), sizeof font,
                 &font);
    EXPECT_EQ(font.lfHeight, -AtRunDpi(form.RadioButtonConnectionModeManual.Font().Height));
    EXPECT_EQ(font.lfWeight, FW_BOLD);
    HWND baud = driver.Window().Renderer().NativeOf(form.cbxBaudRate);
    EXPECT_EQ(driver.TextOf(baud), "115200");

    // The mode follows a click on the native radio button.
    HWND automatic = driver.Window().Renderer().NativeOf(form.RadioButtonConnectionModeAuto);
    ::SendMessageA(automatic, BM_CLICK, 0, 0);
    ASSERT_TRUE(
        driver.PumpUntil([&] { return form.RadioButtonConnectionModeAuto.Checked(); }, kStepLimit));
    EXPECT_EQ(::SendMessageA(manual, BM_GETCHECK, 0, 0), BST_UNCHECKED);

    driver.Click(form.SpeedButtonCancel);
    ASSERT_TRUE(driver.PumpUntil([&] { return OnPage(form.TabSheetStart); }, kStepLimit))
        << driver.Boxes().Transcript();
    EXPECT_FALSE(Visible(form.cbxComPort));
    EXPECT_EQ(driver.Boxes().Count(), 0) << driver.Boxes().Transcript();
}

TEST_P(WindowTest, TheExitQuestionLetsTimersTickAndCancelKeepsTheWindow) {
    int ticks = 0;
    std::atomic<int> ticksSeen{0};
    const TNotifyEvent wizardTick = form.Timer1.OnTimer;
    form.Timer1.OnTimer = [&](TObject* sender) {
        ticksSeen = ++ticks;
        wizardTick(sender);
    };
    // Cancel only once the wizard's timer has ticked three times under the box.
    std::atomic<int> ticksAtBox{-1};
    driver.Boxes().AnswerNext(IDCANCEL, [&] {
        if (ticksAtBox < 0) {
            ticksAtBox = ticksSeen.load();
        }
        return ticksSeen >= ticksAtBox + 3;
    });
    ::PostMessageA(driver.Handle(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(driver.PumpUntil([&] { return driver.Boxes().Count() == 1; }, kStepLimit));
    const BoxAnswerer::Box box = driver.Boxes().Last();
    EXPECT_EQ(box.caption, "Exit!     ");
    EXPECT_EQ(box.text, "Are you sure to exit?");
    EXPECT_TRUE(box.ok && box.cancel);
    EXPECT_EQ(box.defaultButton, IDOK);
    EXPECT_GE(ticksSeen.load(), ticksAtBox.load() + 3);
    static_cast<void>(driver.PumpUntil([] { return false; }, milliseconds(100)));
    EXPECT_FALSE(form.Closed());
    EXPECT_NE(::IsWindowVisible(driver.Handle()), FALSE);

    // OK closes the window and ends the loop.
    driver.Boxes().AnswerNext(IDOK);
    ::PostMessageA(driver.Handle(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(driver.PumpUntil([&] { return form.Closed(); }, kStepLimit));
    EXPECT_EQ(::IsWindowVisible(driver.Handle()), FALSE);
    form.Timer1.OnTimer = wizardTick;
}

// Enter on the question during a transfer is Cancel: the window stays, and
// the guard with it, until OK closes it.
TEST_P(WindowTest, ClosingDuringATransferAsksWithCancelFirst) {
    form.Stage = StageTransfer;
    ASSERT_TRUE(driver.Window().Guard().Held());
    driver.Boxes().AnswerNext(BoxAnswerer::kEnter);
    ::PostMessageA(driver.Handle(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(driver.PumpUntil([&] { return driver.Boxes().Count() == 1; }, kStepLimit));
    const BoxAnswerer::Box box = driver.Boxes().Last();
    EXPECT_EQ(box.caption, "Upgrade running");
    EXPECT_EQ(box.text, form.TransferCloseQuestion());
    EXPECT_TRUE(box.ok && box.cancel);
    EXPECT_EQ(box.defaultButton, IDCANCEL);
    static_cast<void>(driver.PumpUntil([] { return false; }, milliseconds(200)));
    EXPECT_FALSE(form.Closed()) << "Enter closed the window during the transfer";
    EXPECT_NE(::IsWindowVisible(driver.Handle()), FALSE);
    EXPECT_TRUE(driver.Window().Guard().Held());

    driver.Boxes().AnswerNext(IDOK);
    ::PostMessageA(driver.Handle(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(driver.PumpUntil([&] { return form.Closed(); }, kStepLimit));
    EXPECT_FALSE(driver.Window().Guard().Held()) << "the guard goes with the window";
}

// A shutdown or log-off is refused while blocks are in flight or the device
// programs its flash, and the machine is kept awake meanwhile; before and
// after, both are let be.
TEST_P(WindowTest, ShutdownIsRefusedDuringTheTransferOnly) {
    struct Case {
        const char* legend;
        std::int32_t stage;
        std::uint8_t finished;
        LRESULT answer;
    };
    const Case cases[] = {
        {"at rest", StageIdle, 0, TRUE},
        {"connecting", StageConnecting, 0, TRUE},
        {"version page", StageVerifyInfo, 0, TRUE},
        {"blocks in flight", StageTransfer, 0, FALSE},
        {"device programming", StageProgramming, 0, FALSE},
        {"finished, confirming", StageProgramming, 1, TRUE},
        {"back at rest", StageIdle, 0, TRUE},
    };
    constexpr EXECUTION_STATE kAwake = ES_CONTINUOUS | ES_SYSTEM_REQUIRED;
    for (const Case& c : cases) {
        form.Stage = c.stage;
        form.UpgradeFinished = c.finished;
        EXPECT_EQ(::SendMessageA(driver.Handle(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF),
                  c.answer)
            << c.legend;
        // A call without ES_CONTINUOUS tells the state and leaves it as it is.
        const EXECUTION_STATE state = ::SetThreadExecutionState(0);
        EXPECT_EQ((state & kAwake) == kAwake, c.answer == FALSE)
            << c.legend << ": execution state 0x" << std::hex << state;
    }
    form.UpgradeFinished = 0;
}

TEST_P(WindowTest, LogPanelAndPortChanges) {
    HWND memo = driver.Window().Renderer().NativeOf(form.MemoRX);
    // Lines that come while the panel is hidden show once it is opened.
    form.MemoRX.AddLine("$GPGGA,first");
    ::PostMessageA(driver.Handle(), WM_COMMAND, MAKEWPARAM(Win32WizardWindow::LogPanelCommand, 1),
                   0);
    ASSERT_TRUE(driver.PumpUntil([&] { return driver.Window().LogPanelShown(); }, kStepLimit));
    // As much of the panel as the screen holds: the window stays on it,
    // and the memos are shown whole.
    RECT client{};
    ::GetClientRect(driver.Handle(), &client);
    EXPECT_EQ(client.bottom - client.top, AtRunDpi(form.Height()));
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoA(::MonitorFromWindow(driver.Handle(), MONITOR_DEFAULTTONEAREST), &monitor);
    RECT frame{};
    ::GetWindowRect(driver.Handle(), &frame);
    EXPECT_GE(frame.top, monitor.rcWork.top);
    EXPECT_LE(frame.bottom, monitor.rcWork.bottom)
        << "a window " << frame.bottom - frame.top << " high on a screen of "
        << monitor.rcWork.bottom - monitor.rcWork.top;
    RECT shown{};
    ::GetWindowRect(memo, &shown);
    ::MapWindowPoints(nullptr, driver.Handle(), reinterpret_cast<POINT*>(&shown), 2);
    EXPECT_LE(shown.bottom, client.bottom);
    EXPECT_GE(shown.bottom - shown.top, AtRunDpi(120)) << "eight lines at least";
    EXPECT_TRUE(Visible(form.MemoRX));
    EXPECT_TRUE(driver.PumpUntil([&] { return driver.TextOf(memo) == "$GPGGA,first"; }, kStepLimit))
        << driver.TextOf(memo);

    // A line wider than the memo wraps; the lines after it are all kept.
    const std::string wide = "!AIVDM,1,1,,A,13u?etPv2;0n:dDPwUM1U1Cb069D,0*24,!AIVDM,1,1,,B,4";
    std::string expected = "$GPGGA,first\r\n" + wide;
    form.MemoRX.AddLine(wide);
    for (int i = 0; i < 30; ++i) {
        const std::string line = "$GPRMC," + std::to_string(i);
        form.MemoRX.AddLine(line);
        expected += "\r\n" + line;
    }
    EXPECT_TRUE(driver.PumpUntil([&] { return driver.TextOf(memo) == expected; }, kStepLimit))
        << driver.TextOf(memo);
    EXPECT_GT(::SendMessageA(memo, EM_GETLINECOUNT, 0, 0), 32) << "the wide line wraps";

    form.PortRefreshPending = 0;
    DEV_BROADCAST_PORT_A port{};
    port.dbcp_size = sizeof port;
    port.dbcp_devicetype = DBT_DEVTYP_PORT;
    ::SendMessageA(driver.Handle(), WM_DEVICECHANGE, DBT_DEVICEARRIVAL,
                   reinterpret_cast<LPARAM>(&port));
    EXPECT_EQ(form.PortRefreshPending, 1);
}

// Opens the context menu of the edit that shows `memo` as the menu key does
// and runs the window until the menu has been answered.
void OpenMenuFromKeyboard(WindowDriver& driver, const TMemo& memo) {
    HWND edit = driver.Window().Renderer().NativeOf(memo);
    const int menus = driver.Menus().Count();
    ::PostMessageA(edit, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(edit), -1);
    static_cast<void>(driver.PumpUntil([&] { return driver.Menus().Count() > menus; }, kStepLimit));
}

TEST_P(WindowTest, TheLogPanelsMenuOffersSaveLogFirst) {
    EXPECT_FALSE(driver.Window().Renderer().Shown(form.SpeedButtonSaveLog))
        << "no run yet, no log to offer";
    driver.Window().ShowLogPanel(true);
    for (const TMemo* memo : {&form.MemoTX, &form.MemoRX}) {
        driver.Menus().ChooseNext(MenuAnswerer::kClose);
        OpenMenuFromKeyboard(driver, *memo);
        const MenuAnswerer::Menu menu = driver.Menus().Last();
        EXPECT_EQ(driver.Menus().LastCaptions(), "Save log... | - | Copy | Select all")
            << memo->Name();
        RECT edit{};
        ::GetWindowRect(driver.Window().Renderer().NativeOf(*memo), &edit);
        EXPECT_EQ(menu.place.left, edit.left) << memo->Name();
        EXPECT_EQ(menu.place.top, edit.top) << memo->Name();
    }
    EXPECT_EQ(driver.Menus().Count(), 2);
    EXPECT_EQ(driver.Boxes().Count(), 0) << driver.Boxes().Transcript();
}

INSTANTIATE_TEST_SUITE_P(Editions, WindowTest, ::testing::ValuesIn(kEditions), EditionName);

// Needs the simulated device on a COM port and a firmware package, which
// scripts/wine-window-tests provides; it then checks the images the device
// received.
class FullUpgradeTest : public WindowTest {};

TEST_P(FullUpgradeTest, ClickingThroughThePagesUpgradesTheDevice) {
    const char* port = std::getenv(GetParam().portVariable);
    const char* package = std::getenv("TIDELOAD_WINE_PACKAGE");
    if (port == nullptr || package == nullptr) {
        GTEST_SKIP() << GetParam().portVariable << " and TIDELOAD_WINE_PACKAGE name no device";
    }
    // A few seconds at the test's time scale, also while the device sends
    // its traffic; the limit only keeps a stuck window from holding the run.
    constexpr milliseconds kRunLimit{30000};
    form.ProgramFolder = std::string(package) + '\\';
    driver.Click(form.SpeedButtonStart);
    ASSERT_TRUE(driver.PumpUntil([&] { return OnPage(form.TabSheetConnectDevice); }, kStepLimit));
    // The port list is built at a tick after the page shows; typing before
    // it would be overwritten.
    ASSERT_TRUE(driver.PumpUntil(
        [&] { return form.PortRefreshPending == 0 && !form.cbxComPort.Items().empty(); },
        kStepLimit));
    driver.TypeInto(form.cbxComPort, port);
    ASSERT_TRUE(driver.PumpUntil([&] { return form.cbxComPort.Text() == port; }, kStepLimit))
        << "port box holds \"" << form.cbxComPort.Text() << "\", its window \""
        << driver.TextOf(driver.Window().Renderer().NativeOf(form.cbxComPort)) << '"';

    driver.Click(form.OpenPort);
    ASSERT_TRUE(driver.PumpUntil(
        [&] { return driver.Window().Renderer().Shown(form.SpeedButtonFrmVerWantToContinueYes); },
        kRunLimit))
        << driver.Boxes().Transcript() << "status: " << form.lblUpgradeStatus.Caption();
    EXPECT_TRUE(OnPage(form.TabSheetFirmwareVersion));
    const TLabel& newVersion =
        form.LabelFrmVerNew1.Visible() ? form.LabelFrmVerNew1 : form.LabelFrmVerNew3;
    EXPECT_EQ(newVersion.Caption(), GetParam().newVersion);

    driver.Click(form.SpeedButtonFrmVerWantToContinueYes);
    ASSERT_TRUE(driver.PumpUntil(
        [&] {
            return driver.Window().Renderer().Shown(form.SpeedButtonFrmUpgFinish) &&
                   form.SpeedButtonFrmUpgFinish.Enabled();
        },
        kRunLimit))
        << driver.Boxes().Transcript() << "status: " << form.lblUpgradeStatus.Caption();
    EXPECT_TRUE(OnPage(form.TabSheetFirmwareUpgrade));
    HWND bar = driver.Window().Renderer().NativeOf(form.ProgressBar2);
    EXPECT_EQ(::SendMessageA(bar, PBM_GETPOS, 0, 0), 100);
    EXPECT_TRUE(driver.Window().Renderer().Shown(form.StaticTextFrmUpgMessage1));
    EXPECT_EQ(form.StaticTextFrmUpgMessage1.Caption(), "Firmware upgrade finished.");
    EXPECT_EQ(form.StaticTextFrmUpgMessage2.Caption(), "Please restart your AIS device.");

    // The restarted device is asked for its version; the window names it.
    const std::string confirmed = std::string("The device now runs ") + GetParam().newVersion + ".";
    EXPECT_TRUE(
        driver.PumpUntil([&] { return form.lblUpgradeStatus.Caption() == confirmed; }, kRunLimit))
        << driver.Boxes().Transcript() << "status: " << form.lblUpgradeStatus.Caption();
    EXPECT_TRUE(driver.Window().Renderer().Shown(form.lblUpgradeStatus));

    driver.Click(form.SpeedButtonFrmUpgFinish);
    EXPECT_TRUE(driver.PumpUntil([&] { return OnPage(form.TabSheetStart); }, kStepLimit));
    EXPECT_FALSE(form.Comm->Connected());
    EXPECT_EQ(driver.Boxes().Count(), 0) << driver.Boxes().Transcript();
}

INSTANTIATE_TEST_SUITE_P(Editions, FullUpgradeTest, ::testing::ValuesIn(kEditions), EditionName);

std::string ReadWholeFile(const std::string& path) {
    std::ifstream file(std::filesystem::path(Utf16(path)), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A support log from its lines on: the record above them gives the time
// since the start as of saving.
std::string LinesOf(const std::string& log) {
    const std::size_t lines = log.find("\nlines:");
    return lines == std::string::npos ? std::string() : log.substr(lines);
}

bool FileExists(const std::string& path) {
    return std::filesystem::exists(std::filesystem::path(Utf16(path)));
}

// Needs a simulated device that fails the third block of the kernel part
// (TIDELOAD_WINE_FAILING_PORT) and the package; the start page then offers
// the run's log, and the log panel's context menu saves the same file.
class FailedUpgradeTest : public WindowTest {
  protected:
    FailedUpgradeTest() {
        folder = std::filesystem::temp_directory_path() /
                 ("tideload-failed-" + std::to_string(::GetCurrentProcessId()));
        std::filesystem::create_directories(folder);
    }
    ~FailedUpgradeTest() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::string PathFor(const char* name) const { return Utf8((folder / name).wstring()); }

    std::filesystem::path folder;
};

TEST_P(FailedUpgradeTest, TheStartPageAndTheLogPanelSaveTheRunsLog) {
    const char* port = std::getenv("TIDELOAD_WINE_FAILING_PORT");
    const char* package = std::getenv("TIDELOAD_WINE_PACKAGE");
    if (port == nullptr || package == nullptr) {
        GTEST_SKIP() << "TIDELOAD_WINE_FAILING_PORT and TIDELOAD_WINE_PACKAGE name no device";
    }
    constexpr milliseconds kRunLimit{30000};
    form.ProgramFolder = std::string(package) + '\\';
    driver.Click(form.SpeedButtonStart);
    ASSERT_TRUE(driver.PumpUntil(
        [&] { return form.PortRefreshPending == 0 && !form.cbxComPort.Items().empty(); },
        kStepLimit));
    driver.TypeInto(form.cbxComPort, port);
    ASSERT_TRUE(driver.PumpUntil([&] { return form.cbxComPort.Text() == port; }, kStepLimit));
    driver.Click(form.OpenPort);
    ASSERT_TRUE(driver.PumpUntil(
        [&] { return driver.Window().Renderer().Shown(form.SpeedButtonFrmVerWantToContinueYes); },
        kRunLimit))
        << driver.Boxes().Transcript() << "status: " << form.lblUpgradeStatus.Caption();
    driver.Click(form.SpeedButtonFrmVerWantToContinueYes);

    // The device's refusal is told in a box; the wizard then starts over.
    ASSERT_TRUE(driver.PumpUntil(
        [&] {
            return OnPage(form.TabSheetStart) &&
                   driver.Window().Renderer().Shown(form.SpeedButtonSaveLog);
        },
        kRunLimit))
        << driver.Boxes().Transcript() << "status: " << form.lblUpgradeStatus.Caption();
    ASSERT_EQ(driver.Boxes().Count(), 1) << driver.Boxes().Transcript();
    EXPECT_EQ(driver.Boxes().Last().text, "Firmware Upgrade Failure (Error Code=-4444)");

    const std::string fromButton = PathFor("from-button.log");
    driver.Boxes().SaveNextAs(fromButton);
    driver.Click(form.SpeedButtonSaveLog);
    ASSERT_TRUE(driver.PumpUntil([&] { return FileExists(fromButton); }, kStepLimit))
        << driver.Boxes().Transcript();
    const BoxAnswerer::Box dialog = driver.Boxes().Last();
    EXPECT_EQ(dialog.caption, "Save log");
    EXPECT_EQ(dialog.fileName, SupportLogFileName(form.Record()));
    EXPECT_EQ(dialog.owner, driver.Handle());
    const std::string saved = ReadWholeFile(fromButton);
    for (const char* expected :
         {" < [STATIC DATA]\n", " > Tx BlkCnt = 1\n", "\nresult: failed-partial (exit code 3)\n"}) {
        EXPECT_NE(saved.find(expected), std::string::npos) << expected << " in:\n" << saved;
    }

    const std::string fromMenu = PathFor("from-menu.log");
    driver.Window().ShowLogPanel(true);
    driver.Menus().ChooseNext(0);
    driver.Boxes().SaveNextAs(fromMenu);
    OpenMenuFromKeyboard(driver, form.MemoRX);
    EXPECT_EQ(driver.Menus().LastCaptions(), "Save log... | - | Copy | Select all");
    ASSERT_TRUE(driver.PumpUntil([&] { return FileExists(fromMenu); }, kStepLimit))
        << driver.Boxes().Transcript();
    const std::string savedAgain = ReadWholeFile(fromMenu);
    EXPECT_NE(savedAgain.find("\nresult: failed-partial (exit code 3)\n"), std::string::npos)
        << savedAgain;
    EXPECT_EQ(LinesOf(savedAgain), LinesOf(saved));
    EXPECT_FALSE(LinesOf(saved).empty());
    EXPECT_EQ(driver.Boxes().Count(), 3) << driver.Boxes().Transcript();
}

INSTANTIATE_TEST_SUITE_P(Editions, FailedUpgradeTest, ::testing::Values(kEditions[0]), EditionName);

}  // namespace
}  // namespace tideload::test
