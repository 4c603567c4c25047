#pragma once

// Before windows.h, whose EV_* macros would rewrite the port's constants.
#include "wizard/form1.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "box_answerer.h"
#include "menu_answerer.h"
#include "win32/hand_over_pump.h"
#include "win32/windows_platform.h"
#include "win32/wizard_window.h"
#include "wizard/listed_port_discovery.h"

namespace tideload::test {

// The DPI the run's wine prefix was set to, as TIDELOAD_WINE_DPI names it
// (scripts/wine-window-tests); 96 without it.
UINT RunDpi();
// `design` pixels (96 DPI) at the run's DPI.
int AtRunDpi(int design);

// The wizard's form in the Win32 window, with the system's message boxes,
// save dialog and popup menus, at a small time scale; the test runs the
// window's messages itself.
class WindowDriver {
  public:
    static constexpr double kTimeScale = 0.05;

    // The form lists the ports of `discovery`, none when it is null.
    explicit WindowDriver(std::uint8_t edition, PortDiscovery* discovery = nullptr);
    ~WindowDriver();

    TForm1& Form() { return *form_; }
    Win32WizardWindow& Window() { return *window_; }
    HWND Handle() { return window_->Handle(); }
    BoxAnswerer& Boxes() { return boxes_; }
    MenuAnswerer& Menus() { return menus_; }

    // Runs the window's messages, through its own keys as its loop does,
    // until `condition` holds or `limit` passes.
    bool PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit);
    // A left click at the middle of what shows `model`, as the mouse gives it
    // (to its own window when it has one).
    void Click(const TControl& model);
    // Presses and releases `key` (Shift held with `shift`) as the keyboard
    // does (SendInput), then runs the window's messages for a moment.
    void Press(WORD key, bool shift = false);
    // Types `text` as the keyboard does, a character at a time.
    void Type(const std::string& text);
    // Types `text` into the edit field of a combo box over what it holds.
    void TypeInto(const TComboBox& combo, const std::string& text);
    std::string TextOf(HWND window) const;
    // Start, the port typed into the port box once it is listed, Continue,
    // and the run until the version page asks whether to go on.
    testing::AssertionResult RunToVersionPage(const std::string& port,
                                              std::chrono::milliseconds limit);

  private:
    WindowsPlatform platform_{kTimeScale};
    TApplication application_{platform_};
    Win32HandOverPump pump_{application_};
    ListedPortDiscovery ports_{{}};
    BoxAnswerer boxes_{::GetCurrentThreadId()};
    MenuAnswerer menus_{::GetCurrentThreadId()};
    std::unique_ptr<TForm1> form_;
    std::unique_ptr<Win32WizardWindow> window_;
};

}  // namespace tideload::test
