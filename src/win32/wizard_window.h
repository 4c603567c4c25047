#pragma once

// Before windows.h, whose EV_* macros would rewrite the port's constants.
#include "wizard/form1.h"

#include <windows.h>

#include <shellapi.h>

#include <array>
#include <memory>

#include "win32/form_renderer.h"
#include "win32/windows_transfer_guard.h"
#include "wizard/log_panel_fit.h"

namespace tideload {

// The Win32 window of the wizard: a fixed client the size of the form at
// the window's DPI with only the minimise box, every control of `form`
// through the renderer (rescaled when the window moves to a screen of
// another DPI), the form's three timers on SetTimer, the close box into the
// form's close handler, port arrivals and removals (WM_DEVICECHANGE) into
// the port refresh, the transfer guard (a shutdown is refused while a
// transfer runs), a folder dropped from Explorer (WM_DROPFILES) into the
// firmware folder, and the log panel below the visible part shown with
// Ctrl+L or the window's context menu: as the design has it where the
// screen is tall enough, else with its memos shortened so that the window
// fits its screen (the wizard above keeps its size; the memos scroll).
// The keyboard works as in a dialog: Tab and the arrows move between the
// controls, Space presses the focused button, Enter the focused button or
// else the page's default one, Esc the page's cancel button; each page puts
// the focus on its first control. The timers' intervals are multiplied by
// `timeScale` (a testing aid).
class Win32WizardWindow {
  public:
    // Clear of IDOK and IDCANCEL, which Enter and Esc send.
    static constexpr UINT_PTR LogPanelCommand = 100;

    explicit Win32WizardWindow(TForm1& form, double timeScale = 1.0);
    ~Win32WizardWindow();
    Win32WizardWindow(const Win32WizardWindow&) = delete;
    Win32WizardWindow& operator=(const Win32WizardWindow&) = delete;

    HWND Handle() const { return window_; }
    TForm1& Form() const { return form_; }
    Win32FormRenderer& Renderer() { return *renderer_; }
    const WindowsTransferGuard& Guard() const { return *guard_; }

    bool LogPanelShown() const;
    void ShowLogPanel(bool shown);

    void Show();
    // Runs the thread's messages (Ctrl+L included) until the form has
    // closed; returns the quit message's code.
    int Run();
    // The window's own keys: Ctrl+L and the dialog keys. True when
    // `message` was handled (and dispatched) here; otherwise the loop
    // translates and dispatches it.
    bool TranslateKeys(MSG& message);

  private:
    // The buttons the keys press on a page, and the control that takes the
    // focus when the page shows (the default button when it cannot).
    struct PageKeys {
        const TTabSheet* page;
        TSpeedButton* enter;
        TSpeedButton* escape;
        const TControl* first;
    };

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);
    void FormChanged();
    void Arm(std::size_t timer);
    void Tick(std::size_t timer);
    void ContextMenu(LPARAM where);
    void FolderDropped(HDROP drop);
    void Close();
    // A port came or went; a removal of the open port ends its run.
    void PortChanged(WPARAM event, LPARAM broadcast);
    // The client height, in the form's pixels, that the window's screen
    // leaves below its frame.
    int ClientRoom() const;
    const PageKeys* CurrentKeys() const;
    // The native control that the current page focuses first; null when
    // none of its choices can take the focus.
    HWND PageFocus() const;
    bool Reachable(HWND control) const;
    // Moves the focus to the page's first control when the page changed
    // or the focused control was hidden or disabled.
    void KeepFocus();
    LRESULT DefaultId() const;
    void PressCancel();

    TForm1& form_;
    double timeScale_;
    HWND window_ = nullptr;
    HACCEL shortcuts_ = nullptr;
    HDEVNOTIFY portNotification_ = nullptr;
    std::unique_ptr<WindowsTransferGuard> guard_;
    std::unique_ptr<Win32FormRenderer> renderer_;
    std::array<TTimer*, 3> timers_;
    std::array<PageKeys, 4> pageKeys_;
    const TTabSheet* focusPage_ = nullptr;
    // Where the focus was when the window was last deactivated.
    HWND savedFocus_ = nullptr;
    // The log panel as designed, before fitting it to a screen.
    LogPanelDesign logPanel_;
    bool quitPosted_ = false;
};

}  // namespace tideload
