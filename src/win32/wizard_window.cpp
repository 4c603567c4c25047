#include "win32/wizard_window.h"

#include <windowsx.h>

#include <dbt.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <string>

#include "vcl/win32_utf16.h"
#include "win32/dpi.h"
#include "win32/folder_drop.h"
#include "win32/window_text.h"
#include "wizard/log_panel_fit.h"
#include "wizard/win32_port_change_window.h"

namespace tideload {
namespace {

constexpr const wchar_t* kWindowClass = L"tideload.WizardWindow";
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
// Tab and the arrows walk the child controls as in a dialog.
constexpr DWORD kExtendedStyle = WS_EX_CONTROLPARENT;
// The program's icon in its resources.
constexpr WORD kIconResource = 1;

// The frame around the client as the window has it now, at its DPI (which
// the system's DPI-less sums would miss after a move to another screen).
SIZE FrameOf(HWND window) {
    RECT outer{};
    RECT inner{};
    ::GetWindowRect(window, &outer);
    ::GetClientRect(window, &inner);
    return SIZE{(outer.right - outer.left) - inner.right,
                (outer.bottom - outer.top) - inner.bottom};
}

MONITORINFO MonitorOf(HWND window) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    return monitor;
}

// A Unicode window: its caption and its controls keep every letter of the
// form's UTF-8 texts.
void RegisterWindowClass(WNDPROC procedure) {
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.style = CS_DBLCLKS;
    type.lpfnWndProc = procedure;
    type.hInstance = ::GetModuleHandleW(nullptr);
    type.hIcon = ::LoadIconW(type.hInstance, MAKEINTRESOURCEW(kIconResource));
    type.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    type.lpszClassName = kWindowClass;
    ::RegisterClassExW(&type);
}

}  // namespace

Win32WizardWindow::Win32WizardWindow(TForm1& form, double timeScale)
    : form_(form),
      timeScale_(timeScale),
      timers_{&form.Timer1, &form.TimerUpgrade, &form.TimerConnection},
      pageKeys_{
          {{&form.TabSheetStart, &form.SpeedButtonStart, &form.SpeedButtonExit1,
            &form.SpeedButtonStart},
           {&form.TabSheetConnectDevice, &form.OpenPort, &form.SpeedButtonCancel, &form.cbxComPort},
           {&form.TabSheetFirmwareVersion, &form.SpeedButtonFrmVerWantToContinueYes,
            &form.SpeedButtonFrmVerWantToContinueNo, &form.SpeedButtonFrmVerWantToContinueYes},
           {&form.TabSheetFirmwareUpgrade, &form.SpeedButtonFrmUpgFinish, &form.SpeedButtonExit,
            &form.SpeedButtonFrmUpgFinish}}},
      logPanel_(LogPanelDesignOf(form)) {
    RegisterWindowClass(Procedure);
    RECT frame{0, 0, form.Width(), form.Height()};
    ::AdjustWindowRectEx(&frame, kStyle, FALSE, kExtendedStyle);
    window_ = ::CreateWindowExW(kExtendedStyle, kWindowClass, Utf16(form.Caption()).c_str(), kStyle,
                                CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                                frame.bottom - frame.top, nullptr, nullptr,
                                ::GetModuleHandleW(nullptr), this);
    guard_ = std::make_unique<WindowsTransferGuard>(window_);
    form.Application().SetTransferGuard(guard_.get());
    // Focus marks and access key underlines hidden until the keyboard is
    // used, as a dialog starts.
    ::SendMessageW(window_, WM_CHANGEUISTATE,
                   MAKEWPARAM(UIS_INITIALIZE, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
    renderer_ = std::make_unique<Win32FormRenderer>(form.Application(), window_);
    renderer_->OnReachChanged = [this] { KeepFocus(); };
    renderer_->Build(form_, [this](TControl&) { FormChanged(); });
    for (std::size_t i = 0; i < timers_.size(); ++i) {
        timers_[i]->OnChanged = [this, i](TTimer&) { Arm(i); };
        Arm(i);
    }
    ACCEL toggle{FCONTROL | FVIRTKEY, 'L', static_cast<WORD>(LogPanelCommand)};
    shortcuts_ = ::CreateAcceleratorTableW(&toggle, 1);
    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = GUID_DEVINTERFACE_COMPORT;
    portNotification_ =
        ::RegisterDeviceNotificationW(window_, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    ::DragAcceptFiles(window_, TRUE);
    FormChanged();
}

Win32WizardWindow::~Win32WizardWindow() {
    for (TTimer* timer : timers_) {
        timer->OnChanged = nullptr;
    }
    if (portNotification_ != nullptr) {
        ::UnregisterDeviceNotification(portNotification_);
    }
    if (shortcuts_ != nullptr) {
        ::DestroyAcceleratorTable(shortcuts_);
    }
    renderer_.reset();
    if (form_.Application().Guard() == guard_.get()) {
        form_.Application().SetTransferGuard(nullptr);
    }
    guard_.reset();
    if (window_ != nullptr) {
        ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        ::DestroyWindow(window_);
    }
}

bool Win32WizardWindow::LogPanelShown() const {
    return form_.Height() > logPanel_.top;
}

void Win32WizardWindow::ShowLogPanel(bool shown) {
    if (shown && !LogPanelShown()) {
        FitLogPanel(form_, logPanel_, ClientRoom());
    } else if (!shown && LogPanelShown()) {
        form_.SetHeight(logPanel_.top);
    }
}

int Win32WizardWindow::ClientRoom() const {
    const RECT work = MonitorOf(window_).rcWork;
    const int room = (work.bottom - work.top) - FrameOf(window_).cy;
    // Whole design pixels that fit, rounded down.
    return room * static_cast<int>(kDesignDpi) / static_cast<int>(renderer_->Dpi());
}

void Win32WizardWindow::Show() {
    ::ShowWindow(window_, SW_SHOWNORMAL);
    ::UpdateWindow(window_);
}

int Win32WizardWindow::Run() {
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (TranslateKeys(message)) {
            continue;
        }
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

bool Win32WizardWindow::TranslateKeys(MSG& message) {
    return ::TranslateAcceleratorW(window_, shortcuts_, &message) != 0 ||
           ::IsDialogMessageW(window_, &message) != FALSE;
}

const Win32WizardWindow::PageKeys* Win32WizardWindow::CurrentKeys() const {
    const TTabSheet* page = form_.PageControlFirmwareUpgradeStage.ActivePage();
    for (const PageKeys& keys : pageKeys_) {
        if (keys.page == page) {
            return &keys;
        }
    }
    return nullptr;
}

bool Win32WizardWindow::Reachable(HWND control) const {
    return control != nullptr && ::IsChild(window_, control) != FALSE &&
           ::IsWindowVisible(control) != FALSE && ::IsWindowEnabled(control) != FALSE;
}

HWND Win32WizardWindow::PageFocus() const {
    const PageKeys* keys = CurrentKeys();
    if (keys == nullptr) {
        return nullptr;
    }
    for (const TControl* control : {keys->first, static_cast<const TControl*>(keys->enter)}) {
        if (HWND native = renderer_->NativeOf(*control); Reachable(native)) {
            return native;
        }
    }
    return nullptr;
}

void Win32WizardWindow::KeepFocus() {
    const TTabSheet* page = form_.PageControlFirmwareUpgradeStage.ActivePage();
    const bool turned = page != focusPage_;
    focusPage_ = page;
    // An inactive window has no focus: it gets it back where it was kept.
    const bool active = ::GetActiveWindow() == window_;
    HWND current = active ? ::GetFocus() : savedFocus_;
    if (!turned && Reachable(current)) {
        return;
    }
    HWND target = PageFocus();
    if (!active) {
        savedFocus_ = target;
    } else if (target != nullptr) {
        ::SetFocus(target);
    } else if (current != window_) {
        ::SetFocus(window_);
    }
}

LRESULT Win32WizardWindow::DefaultId() const {
    // Enter presses the focused button, as in a dialog, else the page's default.
    HWND focus = ::GetFocus();
    const TControl* focused = renderer_->ModelOf(focus);
    HWND target = nullptr;
    if (focused != nullptr && focused->Kind() == TControlKind::SpeedButton && Reachable(focus)) {
        target = focus;
    } else if (const PageKeys* keys = CurrentKeys()) {
        target = renderer_->NativeOf(*keys->enter);
    }
    if (target == nullptr) {
        return 0;
    }
    return MAKELRESULT(::GetDlgCtrlID(target), DC_HASDEFID);
}

void Win32WizardWindow::PressCancel() {
    if (const PageKeys* keys = CurrentKeys()) {
        if (HWND native = renderer_->NativeOf(*keys->escape)) {
            renderer_->Command(native, BN_CLICKED);
        }
    }
}

void Win32WizardWindow::FormChanged() {
    if (window_ == nullptr) {
        return;
    }
    if (WindowText(window_) != form_.Caption()) {
        SetWindowTextUtf8(window_, form_.Caption());
    }
    // A minimised window has no client to measure; the form does not change
    // its size while nobody sees it.
    if (::IsIconic(window_) == FALSE) {
        const DpiScale scale{renderer_->Dpi()};
        const SIZE frame = FrameOf(window_);
        const int width = scale.Px(form_.Width()) + frame.cx;
        const int height = scale.Px(form_.Height()) + frame.cy;
        RECT place{};
        ::GetWindowRect(window_, &place);
        UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE;
        LONG top = place.top;
        if (height > place.bottom - place.top) {
            // A window that grew (the log panel opened) moves up to stay on
            // its screen, but never above the screen's top.
            const RECT work = MonitorOf(window_).rcWork;
            top = std::max(std::min(place.top, work.bottom - height), work.top);
            flags &= ~static_cast<UINT>(SWP_NOMOVE);
        }
        ::SetWindowPos(window_, nullptr, place.left, top, width, height, flags);
    }
    if (form_.Closed() && !quitPosted_) {
        quitPosted_ = true;
        ::ShowWindow(window_, SW_HIDE);
        ::PostQuitMessage(0);
    }
}

void Win32WizardWindow::Arm(std::size_t timer) {
    const TTimer& model = *timers_[timer];
    const UINT_PTR id = timer + 1;
    if (model.Enabled() && model.Interval() > 0) {
        // At least a millisecond: a scaled interval of 0 would spin the loop.
        const long scaled = std::lround(model.Interval() * timeScale_);
        ::SetTimer(window_, id,
                   static_cast<UINT>(std::clamp(scaled, 1L, static_cast<long>(USER_TIMER_MAXIMUM))),
                   nullptr);
    } else {
        ::KillTimer(window_, id);
    }
}

void Win32WizardWindow::Tick(std::size_t timer) {
    try {
        timers_[timer]->Tick();
    } catch (const std::exception& error) {
        form_.Application().HandleException(error);
    }
}

void Win32WizardWindow::Close() {
    try {
        form_.Close();
    } catch (const std::exception& error) {
        form_.Application().HandleException(error);
    }
}

void Win32WizardWindow::PortChanged(WPARAM event, LPARAM broadcast) {
    const PortRemoval removal = RemovedPort(event, reinterpret_cast<const void*>(broadcast));
    try {
        if (removal.removed) {
            form_.PortRemoved(removal.name);
        } else {
            form_.PortsChanged();
        }
    } catch (const std::exception& error) {
        form_.Application().HandleException(error);
    }
}

void Win32WizardWindow::FolderDropped(HDROP drop) {
    const std::string folder = DroppedFolder(drop);
    if (folder.empty()) {
        return;
    }
    try {
        form_.FirmwareFolderChosen(folder);
    } catch (const std::exception& error) {
        form_.Application().HandleException(error);
    }
}

void Win32WizardWindow::ContextMenu(LPARAM where) {
    POINT point{GET_X_LPARAM(where), GET_Y_LPARAM(where)};
    if (point.x == -1 && point.y == -1) {
        ::GetCursorPos(&point);
    }
    HMENU menu = ::CreatePopupMenu();
    ::AppendMenuW(menu, MF_STRING | (LogPanelShown() ? MF_CHECKED : MF_UNCHECKED), LogPanelCommand,
                  L"Show the log panel\tCtrl+L");
    const BOOL chosen = ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, point.x, point.y, 0,
                                         window_, nullptr);
    ::DestroyMenu(menu);
    if (chosen == static_cast<BOOL>(LogPanelCommand)) {
        ShowLogPanel(!LogPanelShown());
    }
}

LRESULT CALLBACK Win32WizardWindow::Procedure(HWND window, UINT message, WPARAM wparam,
                                              LPARAM lparam) {
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* self = reinterpret_cast<Win32WizardWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr || self->renderer_ == nullptr) {
        return ::DefWindowProcW(window, message, wparam, lparam);
    }
    return self->Handle(message, wparam, lparam);
}

LRESULT Win32WizardWindow::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
    const POINT point{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = ::BeginPaint(window_, &paint);
            renderer_->Paint(dc, paint.rcPaint);
            ::EndPaint(window_, &paint);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            if (HBRUSH brush = renderer_->ControlColours(reinterpret_cast<HWND>(lparam),
                                                         reinterpret_cast<HDC>(wparam))) {
                return reinterpret_cast<LRESULT>(brush);
            }
            break;
        case WM_COMMAND: {
            const auto control = reinterpret_cast<HWND>(lparam);
            if (control == nullptr && LOWORD(wparam) == LogPanelCommand) {
                ShowLogPanel(!LogPanelShown());
            } else if (LOWORD(wparam) == IDCANCEL) {
                PressCancel();
            } else if (control != nullptr && LOWORD(wparam) == ::GetDlgCtrlID(control)) {
                renderer_->Command(control, HIWORD(wparam));
            }
            return 0;
        }
        case DM_GETDEFID:
            return DefaultId();
        case WM_NEXTDLGCTL: {
            // What a multi-line edit sends for Tab.
            HWND next = LOWORD(lparam) != 0 ? reinterpret_cast<HWND>(wparam)
                                            : ::GetNextDlgTabItem(window_, ::GetFocus(),
                                                                  wparam != 0 ? TRUE : FALSE);
            if (next != nullptr) {
                ::SetFocus(next);
            }
            return 0;
        }
        case WM_DPICHANGED: {
            // The window moved to a screen of another DPI (or the user changed
            // it): the system suggests where the window goes; its size then
            // follows the form at the new DPI, the log panel the new screen.
            renderer_->SetDpi(HIWORD(wparam));
            const auto& suggested = *reinterpret_cast<const RECT*>(lparam);
            ::SetWindowPos(window_, nullptr, suggested.left, suggested.top,
                           suggested.right - suggested.left, suggested.bottom - suggested.top,
                           SWP_NOZORDER | SWP_NOACTIVATE);
            if (LogPanelShown()) {
                FitLogPanel(form_, logPanel_, ClientRoom());
            }
            FormChanged();
            return 0;
        }
        case WM_DRAWITEM:
            renderer_->DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));
            return TRUE;
        case WM_ACTIVATE:
            if (LOWORD(wparam) == WA_INACTIVE && ::IsChild(window_, ::GetFocus()) != FALSE) {
                savedFocus_ = ::GetFocus();
            }
            break;
        case WM_SETFOCUS:
            // The window is activated: the focus goes back to its control.
            if (HWND target = Reachable(savedFocus_) ? savedFocus_ : PageFocus()) {
                ::SetFocus(target);
            }
            return 0;
        case WM_TIMER:
            if (wparam >= 1 && wparam <= timers_.size()) {
                Tick(wparam - 1);
                return 0;
            }
            if (wparam == Win32FormRenderer::LogTimer) {
                renderer_->LogTick();
                return 0;
            }
            break;
        case WM_LBUTTONDOWN:
            renderer_->MouseDown(point);
            return 0;
        case WM_LBUTTONUP:
            renderer_->MouseUp(point);
            return 0;
        case WM_LBUTTONDBLCLK:
            renderer_->DoubleClick(point);
            return 0;
        case WM_SETCURSOR:
            if (LOWORD(lparam) == HTCLIENT && reinterpret_cast<HWND>(wparam) == window_) {
                POINT cursor;
                ::GetCursorPos(&cursor);
                ::ScreenToClient(window_, &cursor);
                if (renderer_->OverClickable(cursor)) {
                    ::SetCursor(::LoadCursorW(nullptr, MAKEINTRESOURCEW(32649)));  // IDC_HAND
                    return TRUE;
                }
            }
            break;
        case WM_CONTEXTMENU:
            ContextMenu(lparam);
            return 0;
        case WM_DEVICECHANGE: {
            const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lparam);
            if (header != nullptr && IsPortChange(wparam, header->dbch_devicetype)) {
                PortChanged(wparam, lparam);
            }
            return TRUE;
        }
        case WM_DROPFILES:
            FolderDropped(reinterpret_cast<HDROP>(wparam));
            return 0;
        case WM_CLOSE:
            Close();
            return 0;
        // A shutdown or log-off asks first; during a transfer the answer is
        // no, and the system shows the guard's reason.
        case WM_QUERYENDSESSION:
            return guard_->Held() ? FALSE : TRUE;
        default:
            break;
    }
    return ::DefWindowProcW(window_, message, wparam, lparam);
}

}  // namespace tideload
