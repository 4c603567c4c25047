#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "vcl/component.h"
#include "vcl/transfer_guard.h"

namespace tideload {

enum class TMsgButtons { Ok, OkCancel };
enum class TMsgIcon { None, Error, Warning, Information };
enum class TModalResult { Ok, Cancel };

struct TLocalDateTime {
    int Year = 0;
    int Month = 0;
    int Day = 0;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
};

// What the program needs of its surroundings beyond the controls: modal
// message boxes, opening a web address, a blocking pause and the local
// clock. The GUI, the CLI and the tests each supply one.
class Platform {
  public:
    virtual ~Platform() = default;

    // A modal box; returns the button that closed it. `defaultAnswer` is
    // the button that Enter presses (Cancel only with OkCancel).
    virtual TModalResult MessageBox(std::string_view text, std::string_view caption,
                                    TMsgButtons buttons, TMsgIcon icon,
                                    TModalResult defaultAnswer) = 0;
    // The plain message box: the text and an OK button.
    virtual void ShowMessage(std::string_view text) = 0;
    // The box for an exception that no handler caught.
    virtual void ShowException(std::string_view message) = 0;
    virtual void OpenUrl(std::string_view url) = 0;
    // Blocks the calling (window) thread for the given time.
    virtual void Pause(int milliseconds) = 0;
    virtual TLocalDateTime Now() = 0;
    // Asks where to save a file (UTF-8 path), offering `suggestedName`;
    // empty when the user cancels or the platform cannot ask.
    virtual std::string AskSaveFileName(std::string_view title, std::string_view suggestedName) = 0;
};

// Writes `bytes` to the file at `path` (UTF-8), replacing it; false with
// "what failed: the system's reason" in `error` when it could not.
bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string& error);

// The local date and time of this machine.
TLocalDateTime LocalClock();

// The path of the running program, as the system tells it; empty when unknown.
std::string ProgramFileName();

// The folder of a program path, with its trailing separator; empty for a
// bare file name.
std::string FolderOfPath(std::string_view path);

// The application object: title, the platform, and the end of the run.
// It owns the components that the program gives it as owner (the port).
class TApplication : public TComponent {
  public:
    explicit TApplication(Platform& platform) : platform_(platform) {}

    Platform& Host() const { return platform_; }

    const std::string& Title() const { return title_; }
    void SetTitle(std::string_view title) { title_ = title; }

    // The program's own file name (the platform's ExeName).
    const std::string& ExeName() const { return exeName_; }
    void SetExeName(std::string_view exeName) { exeName_ = exeName; }

    TModalResult MessageBox(std::string_view text, std::string_view caption, TMsgButtons buttons,
                            TMsgIcon icon, TModalResult defaultAnswer = TModalResult::Ok) {
        Notify(caption, text);
        return platform_.MessageBox(text, caption, buttons, icon, defaultAnswer);
    }
    // The platform's plain message box.
    void ShowMessage(std::string_view text) {
        Notify("", text);
        platform_.ShowMessage(text);
    }

    // What holds the system off while an upgrade's transfer runs; null when
    // nothing does (the terminal wizard). The window that owns it sets it.
    TransferGuard* Guard() const { return guard_; }
    void SetTransferGuard(TransferGuard* guard) { guard_ = guard; }

    // Hears of every box before it is shown (the run's record keeps them).
    std::function<void(std::string_view caption, std::string_view text)> OnBox;

    // The main window was closed: the host leaves its loop.
    void Terminate() { terminated_ = true; }
    bool Terminated() const { return terminated_; }

    // Shows an exception that escaped an event handler; the run goes on.
    void HandleException(const std::exception& error) {
        Notify("Exception", error.what());
        platform_.ShowException(error.what());
    }

  private:
    void Notify(std::string_view caption, std::string_view text) const {
        if (OnBox) {
            OnBox(caption, text);
        }
    }

    Platform& platform_;
    TransferGuard* guard_ = nullptr;
    std::string title_;
    std::string exeName_ = ProgramFileName();
    bool terminated_ = false;
};

}  // namespace tideload
