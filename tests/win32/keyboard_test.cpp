// The Win32 window from the keyboard, with real key presses (SendInput)
// through the window's own loop: Tab and the arrows through the controls
// in reading order, Space on the focused button, Enter on the focused or
// else the page's default button, Esc on the page's cancel button. The
// buttons are found as a screen reader finds them: BUTTON windows with
// their captions.

#include "window_driver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace tideload::test {
namespace {

using std::chrono::milliseconds;
constexpr milliseconds kStepLimit{10000};

// Where a case starts, as the wizard gets there.
enum class Start { StartPage, ConnectionPage, VersionQuestion, Upgrading, UpgradeFinished };

void Reach(TForm1& form, Start start) {
    switch (start) {
        case Start::StartPage:
            return;
        case Start::ConnectionPage:
            form.SpeedButtonStartClick(&form);
            return;
        case Start::VersionQuestion:
            // As the engine shows the question once both versions are known.
            form.PageControlFirmwareUpgradeStage.SetActivePage(&form.TabSheetFirmwareVersion);
            for (TControl* control :
                 {static_cast<TControl*>(&form.LabelFrmVerWantToContinue),
                  static_cast<TControl*>(&form.SpeedButtonFrmVerWantToContinueYes),
                  static_cast<TControl*>(&form.SpeedButtonFrmVerWantToContinueNo)}) {
                control->SetVisible(true);
            }
            return;
        case Start::Upgrading:
            form.PageControlFirmwareUpgradeStage.SetActivePage(&form.TabSheetFirmwareUpgrade);
            return;
        case Start::UpgradeFinished:
            form.PageControlFirmwareUpgradeStage.SetActivePage(&form.TabSheetFirmwareUpgrade);
            form.EnableFinish();
            return;
    }
}

struct Key {
    WORD code;
    bool shift = false;
};

struct KeyCase {
    const char* legend;
    Start start;
    std::vector<Key> keys;
    TTabSheet TForm1::*page;  // the page shown after the keys
    int answer;               // ContinueAnswer after the keys
    const char* box;          // the text of the one box the keys raise; null for none
};

void PrintTo(const KeyCase& key, std::ostream* out) {
    *out << key.legend;
}

const Key kTab{VK_TAB};
const Key kBackTab{VK_TAB, true};
const Key kEnter{VK_RETURN};
const Key kSpace{VK_SPACE};
const Key kEscape{VK_ESCAPE};

constexpr const char* kExitQuestion = "Are you sure to exit?";
// Continue with no port named: the open fails.
constexpr const char* kOpenFailed = "Serial port open error! Please check!     ";

const KeyCase kKeyCases[] = {
    {"enter_presses_start_the_default",
     Start::StartPage,
     {kEnter},
     &TForm1::TabSheetConnectDevice,
     AnswerNone,
     nullptr},
    {"space_presses_start_which_has_the_focus",
     Start::StartPage,
     {kSpace},
     &TForm1::TabSheetConnectDevice,
     AnswerNone,
     nullptr},
    {"tab_to_exit_and_enter_presses_exit",
     Start::StartPage,
     {kTab, kEnter},
     &TForm1::TabSheetStart,
     AnswerNone,
     kExitQuestion},
    {"escape_presses_exit_on_the_start_page",
     Start::StartPage,
     {kEscape},
     &TForm1::TabSheetStart,
     AnswerNone,
     kExitQuestion},
    {"enter_in_the_port_box_presses_continue",
     Start::ConnectionPage,
     {kEnter},
     &TForm1::TabSheetConnectDevice,
     AnswerNone,
     kOpenFailed},
    {"escape_presses_cancel_on_the_connection_page",
     Start::ConnectionPage,
     {kEscape},
     &TForm1::TabSheetStart,
     AnswerNone,
     nullptr},
    {"tab_past_the_rate_and_continue_then_space_presses_cancel",
     Start::ConnectionPage,
     {kTab, kTab, kTab, kSpace},
     &TForm1::TabSheetStart,
     AnswerNone,
     nullptr},
    {"back_tab_from_the_port_box_wraps_to_cancel_and_enter_presses_it",
     Start::ConnectionPage,
     {kBackTab, kBackTab, kEnter},
     &TForm1::TabSheetStart,
     AnswerNone,
     nullptr},
    {"enter_answers_yes_the_default",
     Start::VersionQuestion,
     {kEnter},
     &TForm1::TabSheetFirmwareVersion,
     AnswerYes,
     nullptr},
    {"escape_answers_no",
     Start::VersionQuestion,
     {kEscape},
     &TForm1::TabSheetFirmwareVersion,
     AnswerNo,
     nullptr},
    {"tab_to_no_and_enter_presses_no",
     Start::VersionQuestion,
     {kTab, kEnter},
     &TForm1::TabSheetFirmwareVersion,
     AnswerNo,
     nullptr},
    {"enter_does_nothing_while_finish_is_disabled_escape_presses_exit",
     Start::Upgrading,
     {kEnter, kEscape},
     &TForm1::TabSheetFirmwareUpgrade,
     AnswerNone,
     kExitQuestion},
    {"enter_presses_finish_once_enabled",
     Start::UpgradeFinished,
     {kEnter},
     &TForm1::TabSheetStart,
     AnswerNone,
     nullptr},
};

std::string KeyName(const ::testing::TestParamInfo<KeyCase>& param) {
    return param.param.legend;
}

class KeyboardTest : public ::testing::TestWithParam<KeyCase> {
  protected:
    WindowDriver driver{EditionFirmware};
    TForm1& form = driver.Form();
};

TEST_P(KeyboardTest, KeysPressTheButtonsOfThePage) {
    const KeyCase& key = GetParam();
    driver.Boxes().AnswerNext(IDCANCEL);
    ASSERT_TRUE(
        driver.PumpUntil([&] { return ::GetForegroundWindow() == driver.Handle(); }, kStepLimit));
    Reach(form, key.start);
    static_cast<void>(driver.PumpUntil([] { return false; }, milliseconds(100)));
    for (const Key& press : key.keys) {
        driver.Press(press.code, press.shift);
    }
    const TTabSheet* expected = &(form.*key.page);
    const int boxes = key.box != nullptr ? 1 : 0;
    const auto outcome = [&] {
        return form.PageControlFirmwareUpgradeStage.ActivePage() == expected &&
               driver.Boxes().Count() == boxes && form.ContinueAnswer == key.answer;
    };
    EXPECT_TRUE(driver.PumpUntil(outcome, kStepLimit))
        << "page " << form.PageControlFirmwareUpgradeStage.ActivePage()->Name() << ", answer "
        << form.ContinueAnswer << ", boxes:\n"
        << driver.Boxes().Transcript();
    // Nothing more follows from the keys.
    static_cast<void>(driver.PumpUntil([] { return false; }, milliseconds(300)));
    EXPECT_TRUE(outcome()) << driver.Boxes().Transcript();
    if (key.box != nullptr) {
        EXPECT_EQ(driver.Boxes().Last().text, key.box);
    }
    EXPECT_FALSE(form.Closed());
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyboardTest, ::testing::ValuesIn(kKeyCases), KeyName);

// The child windows a screen reader lists, in Tab order (z-order).
struct ChildWindow {
    std::string type;
    std::string text;
    HWND handle;
};

std::vector<ChildWindow> VisibleChildren(HWND window) {
    std::vector<ChildWindow> children;
    ::EnumChildWindows(
        window,
        [](HWND child, LPARAM out) -> BOOL {
            auto& list = *reinterpret_cast<std::vector<ChildWindow>*>(out);
            if (::IsWindowVisible(child) == FALSE) {
                return TRUE;
            }
            char type[64] = {};
            ::GetClassNameA(child, type, sizeof type);
            char text[256] = {};
            ::GetWindowTextA(child, text, sizeof text);
            list.push_back({type, text, child});
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&children));
    return children;
}

std::string Joined(const std::vector<std::string>& texts) {
    std::string joined;
    for (const std::string& text : texts) {
        joined += (joined.empty() ? "" : " | ") + text;
    }
    return joined;
}

struct PageButtons {
    const char* legend;
    Start start;
    const char* buttons;  // the visible BUTTON windows' texts, in Tab order
};

void PrintTo(const PageButtons& page, std::ostream* out) {
    *out << page.legend;
}

const PageButtons kPageButtons[] = {
    {"start_page", Start::StartPage, "Start | Exit"},
    {"connection_page", Start::ConnectionPage, "Manual | Auto | Continue | Cancel"},
    {"version_question", Start::VersionQuestion, "Yes | No"},
    {"upgrade_page", Start::UpgradeFinished, "Finish | Exit"},
};

std::string PageName(const ::testing::TestParamInfo<PageButtons>& param) {
    return param.param.legend;
}

class ButtonWindowTest : public ::testing::TestWithParam<PageButtons> {
  protected:
    WindowDriver driver{EditionFirmware};
    TForm1& form = driver.Form();
};

TEST_P(ButtonWindowTest, EveryButtonIsAButtonWindowWithItsCaption) {
    Reach(form, GetParam().start);
    ASSERT_TRUE(
        driver.PumpUntil([&] { return ::IsWindowVisible(driver.Handle()) != FALSE; }, kStepLimit));
    std::vector<std::string> buttons;
    for (const ChildWindow& child : VisibleChildren(driver.Handle())) {
        if (child.type != "Button") {
            continue;
        }
        buttons.push_back(child.text);
        const auto style = static_cast<DWORD>(::GetWindowLongPtrA(child.handle, GWL_STYLE));
        // Of a group of radio buttons only the checked one is a Tab stop;
        // the arrows lead to the others.
        const bool radio = (style & BS_TYPEMASK) == BS_RADIOBUTTON;
        const bool tabStop =
            !radio || ::SendMessageA(child.handle, BM_GETCHECK, 0, 0) == BST_CHECKED;
        EXPECT_EQ((style & WS_TABSTOP) != 0, tabStop) << child.text;
    }
    EXPECT_EQ(Joined(buttons), GetParam().buttons);
}

INSTANTIATE_TEST_SUITE_P(Pages, ButtonWindowTest, ::testing::ValuesIn(kPageButtons), PageName);

// The name of the control that has the focus: its model's, or the window's own.
std::string FocusName(WindowDriver& driver) {
    HWND focus = ::GetFocus();
    for (HWND window = focus; window != nullptr && window != driver.Handle();
         window = ::GetParent(window)) {
        if (const TControl* model = driver.Window().Renderer().ModelOf(window)) {
            return model->Name();
        }
    }
    return focus == driver.Handle() ? "the window" : "elsewhere";
}

// The focus after each of `presses` Tabs, starting with where it is.
std::string TabWalk(WindowDriver& driver, int presses) {
    std::vector<std::string> walk{FocusName(driver)};
    for (int i = 0; i < presses; ++i) {
        driver.Press(VK_TAB);
        walk.push_back(FocusName(driver));
    }
    return Joined(walk);
}

TEST(KeyboardFocusTest, TabWalksTheConnectionPageInReadingOrderAndTheArrowsChooseTheMode) {
    WindowDriver driver{EditionFirmware};
    TForm1& form = driver.Form();
    ASSERT_TRUE(
        driver.PumpUntil([&] { return ::GetForegroundWindow() == driver.Handle(); }, kStepLimit));
    EXPECT_EQ(FocusName(driver), "SpeedButtonStart") << "the start page focuses Start";
    driver.Press(VK_RETURN);
    ASSERT_TRUE(driver.PumpUntil(
        [&] {
            return form.PageControlFirmwareUpgradeStage.ActivePage() == &form.TabSheetConnectDevice;
        },
        kStepLimit));
    EXPECT_EQ(FocusName(driver), "cbxComPort") << "the connection page focuses the port box";
    EXPECT_EQ(TabWalk(driver, 5),
              "cbxComPort | cbxBaudRate | OpenPort | SpeedButtonCancel | "
              "RadioButtonConnectionModeManual | cbxComPort");

    // From the checked mode the arrow moves to the other one; Space checks it.
    driver.Press(VK_TAB, true);
    EXPECT_EQ(FocusName(driver), "RadioButtonConnectionModeManual");
    driver.Press(VK_RIGHT);
    EXPECT_EQ(FocusName(driver), "RadioButtonConnectionModeAuto");
    driver.Press(VK_SPACE);
    EXPECT_TRUE(
        driver.PumpUntil([&] { return form.RadioButtonConnectionModeAuto.Checked(); }, kStepLimit));
    EXPECT_FALSE(form.RadioButtonConnectionModeManual.Checked());
    EXPECT_EQ(driver.Boxes().Count(), 0) << driver.Boxes().Transcript();
}

TEST(KeyboardFocusTest, TheLogPanelsMemosAreInTheTabWalkOnlyWhileTheyAreShown) {
    WindowDriver driver{EditionFirmware};
    ASSERT_TRUE(
        driver.PumpUntil([&] { return ::GetForegroundWindow() == driver.Handle(); }, kStepLimit));
    EXPECT_EQ(TabWalk(driver, 2), "SpeedButtonStart | SpeedButtonExit1 | SpeedButtonStart");
    driver.Window().ShowLogPanel(true);
    // A memo passes Tab on to the window, which moves the focus on.
    EXPECT_EQ(TabWalk(driver, 4),
              "SpeedButtonStart | SpeedButtonExit1 | MemoTX | MemoRX | SpeedButtonStart");
    driver.Window().ShowLogPanel(false);
    EXPECT_EQ(TabWalk(driver, 2), "SpeedButtonStart | SpeedButtonExit1 | SpeedButtonStart");
}

// Needs the simulated device on TIDELOAD_WINE_KEYBOARD_PORT and the
// package, which scripts/wine-window-tests provides; it then checks the
// images the device received.
TEST(KeyboardUpgradeTest, EnterTheTypedPortAndEnterAgainUpgradeTheDevice) {
    const char* port = std::getenv("TIDELOAD_WINE_KEYBOARD_PORT");
    const char* package = std::getenv("TIDELOAD_WINE_PACKAGE");
    if (port == nullptr || package == nullptr) {
        GTEST_SKIP() << "TIDELOAD_WINE_KEYBOARD_PORT and TIDELOAD_WINE_PACKAGE name no device";
    }
    constexpr milliseconds kRunLimit{30000};
    WindowDriver driver{EditionFirmware};
    TForm1& form = driver.Form();
    const auto shown = [&](const TControl& model) {
        return driver.Window().Renderer().Shown(model);
    };
    form.ProgramFolder = std::string(package) + '\\';
    ASSERT_TRUE(
        driver.PumpUntil([&] { return ::GetForegroundWindow() == driver.Handle(); }, kStepLimit));
    driver.Press(VK_RETURN);
    ASSERT_TRUE(driver.PumpUntil(
        [&] {
            return form.PageControlFirmwareUpgradeStage.ActivePage() ==
                       &form.TabSheetConnectDevice &&
                   form.PortRefreshPending == 0 && !form.cbxComPort.Items().empty();
        },
        kStepLimit));
    ASSERT_EQ(FocusName(driver), "cbxComPort");
    // Over whatever the box shows.
    driver.Press(VK_END);
    driver.Press(VK_HOME, true);
    driver.Type(port);
    ASSERT_TRUE(driver.PumpUntil([&] { return form.cbxComPort.Text() == port; }, kStepLimit))
        << "port box holds \"" << form.cbxComPort.Text() << '"';

    driver.Press(VK_RETURN);
    ASSERT_TRUE(
        driver.PumpUntil([&] { return shown(form.SpeedButtonFrmVerWantToContinueYes); }, kRunLimit))
        << driver.Boxes().Transcript() << "status: " << form.lblUpgradeStatus.Caption();
    EXPECT_EQ(FocusName(driver), "SpeedButtonFrmVerWantToContinueYes");
    driver.Press(VK_RETURN);
    ASSERT_TRUE(driver.PumpUntil(
        [&] {
            return shown(form.SpeedButtonFrmUpgFinish) && form.SpeedButtonFrmUpgFinish.Enabled();
        },
        kRunLimit))
        << driver.Boxes().Transcript() << "status: " << form.lblUpgradeStatus.Caption();
    EXPECT_EQ(form.StaticTextFrmUpgMessage1.Caption(), "Firmware upgrade finished.");
    EXPECT_EQ(FocusName(driver), "SpeedButtonFrmUpgFinish")
        << "Finish takes the focus once enabled";
    driver.Press(VK_RETURN);
    EXPECT_TRUE(driver.PumpUntil(
        [&] { return form.PageControlFirmwareUpgradeStage.ActivePage() == &form.TabSheetStart; },
        kStepLimit));
    EXPECT_EQ(driver.Boxes().Count(), 0) << driver.Boxes().Transcript();
}

}  // namespace
}  // namespace tideload::test
