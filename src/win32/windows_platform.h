#pragma once

#include "vcl/application.h"

#include <windows.h>

// The component layer's MessageBox is its own; the system's is called by its
// W name, so the macro that renames every MessageBox goes.
#undef MessageBox

namespace tideload {

// The program's surroundings on Windows: the system's own message boxes and
// save dialog (both run a modal loop that still dispatches the window's
// timers and the port's hand-overs), the default handler for web addresses
// and the local clock.
class WindowsPlatform : public Platform {
  public:
    // Pauses last `timeScale` times their length (positive; below 1 for
    // tests, together with the window's timers).
    explicit WindowsPlatform(double timeScale = 1.0) : timeScale_(timeScale) {}

    // Boxes belong to `owner` once it is set; the plain boxes take the
    // application's title as their caption.
    void SetOwnerWindow(HWND owner) { owner_ = owner; }
    void SetApplication(const TApplication* application) { application_ = application; }

    TModalResult MessageBox(std::string_view text, std::string_view caption, TMsgButtons buttons,
                            TMsgIcon icon, TModalResult defaultAnswer) override;
    void ShowMessage(std::string_view text) override;
    void ShowException(std::string_view message) override;
    void OpenUrl(std::string_view url) override;
    // Blocks the window thread as a plain sleep does: no timer, no
    // reception and no repaint meanwhile.
    void Pause(int milliseconds) override;
    TLocalDateTime Now() override { return LocalClock(); }
    // The system's save dialog, opened in the user's Documents folder; it
    // asks before replacing a file and adds ".log" to a bare name.
    std::string AskSaveFileName(std::string_view title, std::string_view suggestedName) override;

  private:
    std::string_view ApplicationTitle() const;

    HWND owner_ = nullptr;
    const TApplication* application_ = nullptr;
    double timeScale_;
};

}  // namespace tideload
