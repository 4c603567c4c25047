#include "win32/wizard_window.h"

#include <windowsx.h>

#include <dbt.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <string>

#include "vcl/win32_utf16.h"
#include "win32/folder_drop.h"
#include "win32/window_text.h"
#include "wizard/win32_port_change_window.h"

namespace tideload {
namespace {

constexpr const wchar_t* kWindowClass = L"tideload.WizardWindow";
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
// The program's icon in its resources.
constexpr WORD kIconResource = 1;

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
      designedHeight_(form.Height()) {
    RegisterWindowClass(Procedure);
    RECT frame{0, 0, form.Width(), form.Height()};
    ::AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
    window_ =
        ::CreateWindowExW(0, kWindowClass, Utf16(form.Caption()).c_str(), kStyle, CW_USEDEFAULT,
                          CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top,
                          nullptr, nullptr, ::GetModuleHandleW(nullptr), this);
    guard_ = std::make_unique<WindowsTransferGuard>(window_);
    form.Application().SetTransferGuard(guard_.get());
    renderer_ = std::make_unique<Win32FormRenderer>(form.Application(), window_);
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
    return form_.Height() >= LogPanelHeight;
}

void Win32WizardWindow::ShowLogPanel(bool shown) {
    if (shown && !LogPanelShown()) {
        designedHeight_ = form_.Height();
        form_.SetHeight(LogPanelHeight);
    } else if (!shown && LogPanelShown()) {
        form_.SetHeight(designedHeight_ < LogPanelHeight ? designedHeight_ : 430);
    }
}

void Win32WizardWindow::Show() {
    ::ShowWindow(window_, SW_SHOWNORMAL);
    ::UpdateWindow(window_);
}

int Win32WizardWindow::Run() {
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (::TranslateAcceleratorW(window_, shortcuts_, &message) != 0) {
            continue;
        }
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

void Win32WizardWindow::FormChanged() {
    if (window_ == nullptr) {
        return;
    }
    if (WindowText(window_) != form_.Caption()) {
        SetWindowTextUtf8(window_, form_.Caption());
    }
    RECT frame{0, 0, form_.Width(), form_.Height()};
    ::AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
    ::SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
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
        case WM_COMMAND:
            if (lparam == 0 && LOWORD(wparam) == LogPanelCommand) {
                ShowLogPanel(!LogPanelShown());
            } else {
                renderer_->Command(reinterpret_cast<HWND>(lparam), HIWORD(wparam));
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
        case WM_MOUSEMOVE:
            renderer_->MouseMove(point);
            return 0;
        case WM_MOUSELEAVE:
            renderer_->MouseLeave();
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
