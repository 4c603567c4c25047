#pragma once

// Before windows.h, whose EV_* macros would rewrite the port's constants.
#include "wizard/form1.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "win32/hand_over_pump.h"
#include "win32/windows_platform.h"
#include "win32/wizard_window.h"
#include "wizard/listed_port_discovery.h"

namespace tideload::test {

// Answers the system's message boxes of this thread from another thread,
// as a user would: it notes each box's caption, text and buttons, waits
// until `ready` says so, then presses the button it was told to.
class BoxAnswerer {
  public:
    struct Box {
        std::string caption;
        std::string text;
        bool ok = false;
        bool cancel = false;
    };

    explicit BoxAnswerer(DWORD windowThread);
    ~BoxAnswerer();
    BoxAnswerer(const BoxAnswerer&) = delete;
    BoxAnswerer& operator=(const BoxAnswerer&) = delete;

    // The next box is answered with `button` (IDOK or IDCANCEL) once
    // `ready` holds (checked every 20 ms from the answering thread).
    void AnswerNext(
        int button, std::function<bool()> ready = [] { return true; });
    int Count() const { return count_.load(); }
    Box Last() const;
    // Every box seen, one line each, for failure messages.
    std::string Transcript() const;

  private:
    void Run();

    DWORD windowThread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> count_{0};
    mutable std::mutex mutex_;
    int button_ = IDOK;
    std::function<bool()> ready_ = [] { return true; };
    Box last_;
    std::string transcript_;
    std::thread thread_;
};

// The wizard's form in the Win32 window, with the system's message boxes,
// at a small time scale; the test runs the window's messages itself.
class WindowDriver {
  public:
    static constexpr double kTimeScale = 0.05;

    explicit WindowDriver(std::uint8_t edition);
    ~WindowDriver();

    TForm1& Form() { return *form_; }
    Win32WizardWindow& Window() { return *window_; }
    HWND Handle() { return window_->Handle(); }
    BoxAnswerer& Boxes() { return boxes_; }

    // Runs the window's messages until `condition` holds or `limit` passes.
    bool PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit);
    // A left click at the middle of what shows `model`, as the mouse gives it.
    void Click(const TControl& model);
    // Types `text` into the edit field of a combo box over what it holds.
    void TypeInto(const TComboBox& combo, const std::string& text);
    std::string TextOf(HWND window) const;

  private:
    WindowsPlatform platform_{kTimeScale};
    TApplication application_{platform_};
    Win32HandOverPump pump_{application_};
    ListedPortDiscovery ports_{{}};
    BoxAnswerer boxes_{::GetCurrentThreadId()};
    std::unique_ptr<TForm1> form_;
    std::unique_ptr<Win32WizardWindow> window_;
};

}  // namespace tideload::test
