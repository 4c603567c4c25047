#pragma once

// Before windows.h, whose EV_* macros would rewrite the port's constants.
#include "wizard/form1.h"

#include <windows.h>

#include <shellapi.h>

#include <array>
#include <memory>

#include "win32/form_renderer.h"
#include "win32/windows_transfer_guard.h"

namespace tideload {

// The Win32 window of the wizard: a fixed client the size of the form with
// only the minimise box, every control of `form` through the renderer, the
// form's three timers on SetTimer, the close box into the form's close
// handler, port arrivals and removals (WM_DEVICECHANGE) into the port
// refresh, the transfer guard (a shutdown is refused while a transfer runs),
// a folder dropped from Explorer (WM_DROPFILES) into the firmware folder,
// and the log panel below the visible part shown with Ctrl+L or the
// window's context menu. The timers' intervals are multiplied by
// `timeScale` (a testing aid).
class Win32WizardWindow {
  public:
    static constexpr int LogPanelHeight = 680;
    static constexpr UINT_PTR LogPanelCommand = 1;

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

  private:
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

    TForm1& form_;
    double timeScale_;
    HWND window_ = nullptr;
    HACCEL shortcuts_ = nullptr;
    HDEVNOTIFY portNotification_ = nullptr;
    std::unique_ptr<WindowsTransferGuard> guard_;
    std::unique_ptr<Win32FormRenderer> renderer_;
    std::array<TTimer*, 3> timers_;
    int designedHeight_;
    bool quitPosted_ = false;
};

}  // namespace tideload
