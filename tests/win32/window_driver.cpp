#include "window_driver.h"

#include <cstdlib>
#include <stdexcept>

#include "win32/window_text.h"

namespace tideload::test {

UINT RunDpi() {
    const char* named = std::getenv("TIDELOAD_WINE_DPI");
    return named != nullptr ? static_cast<UINT>(std::strtoul(named, nullptr, 10)) : 96;
}

int AtRunDpi(int design) {
    return ::MulDiv(design, static_cast<int>(RunDpi()), 96);
}

WindowDriver::WindowDriver(std::uint8_t edition, PortDiscovery* discovery) {
    platform_.SetApplication(&application_);
    form_ =
        std::make_unique<TForm1>(application_, edition, discovery != nullptr ? *discovery : ports_);
    window_ = std::make_unique<Win32WizardWindow>(*form_, kTimeScale);
    platform_.SetOwnerWindow(window_->Handle());
    window_->Show();
}

WindowDriver::~WindowDriver() {
    platform_.SetOwnerWindow(nullptr);
    window_.reset();
    form_.reset();
}

bool WindowDriver::PumpUntil(const std::function<bool()>& condition,
                             std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (true) {
        MSG message;
        while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (window_->TranslateKeys(message)) {
                continue;
            }
            ::TranslateMessage(&message);
            ::DispatchMessageA(&message);
        }
        if (condition()) {
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE,
                                    static_cast<DWORD>(std::min<long long>(left.count(), 20)),
                                    QS_ALLINPUT);
    }
}

void WindowDriver::Click(const TControl& model) {
    RECT area = window_->Renderer().AreaOf(model);
    if (::IsRectEmpty(&area)) {
        throw std::logic_error(model.Name() + " is not shown");
    }
    HWND target = window_->Renderer().NativeOf(model);
    if (target == nullptr) {
        target = Handle();
    } else {
        ::OffsetRect(&area, -area.left, -area.top);
    }
    const LPARAM middle = MAKELPARAM((area.left + area.right) / 2, (area.top + area.bottom) / 2);
    ::PostMessageA(target, WM_MOUSEMOVE, 0, middle);
    ::PostMessageA(target, WM_LBUTTONDOWN, MK_LBUTTON, middle);
    ::PostMessageA(target, WM_LBUTTONUP, 0, middle);
}

void WindowDriver::Press(WORD key, bool shift) {
    // Keys go to the foreground window's focus.
    ::SetForegroundWindow(Handle());
    if (::GetForegroundWindow() != Handle()) {
        throw std::runtime_error("the window is not in the foreground; keys would go elsewhere");
    }
    INPUT inputs[4] = {};
    UINT count = 0;
    const auto add = [&](WORD code, DWORD flags) {
        inputs[count].type = INPUT_KEYBOARD;
        inputs[count].ki.wVk = code;
        inputs[count].ki.dwFlags = flags;
        ++count;
    };
    if (shift) {
        add(VK_SHIFT, 0);
    }
    add(key, 0);
    add(key, KEYEVENTF_KEYUP);
    if (shift) {
        add(VK_SHIFT, KEYEVENTF_KEYUP);
    }
    if (::SendInput(count, inputs, sizeof(INPUT)) != count) {
        throw std::runtime_error("SendInput took only part of the keys: error " +
                                 std::to_string(::GetLastError()));
    }
    static_cast<void>(PumpUntil([] { return false; }, std::chrono::milliseconds(150)));
}

void WindowDriver::Type(const std::string& text) {
    for (const char c : text) {
        INPUT inputs[2] = {};
        for (INPUT& input : inputs) {
            input.type = INPUT_KEYBOARD;
            input.ki.wScan = static_cast<WORD>(static_cast<unsigned char>(c));
            input.ki.dwFlags = KEYEVENTF_UNICODE;
        }
        inputs[1].ki.dwFlags |= KEYEVENTF_KEYUP;
        if (::SendInput(2, inputs, sizeof(INPUT)) != 2) {
            throw std::runtime_error("SendInput refused '" + std::string(1, c) + "': error " +
                                     std::to_string(::GetLastError()));
        }
        static_cast<void>(PumpUntil([] { return false; }, std::chrono::milliseconds(20)));
    }
}

void WindowDriver::TypeInto(const TComboBox& combo, const std::string& text) {
    HWND box = window_->Renderer().NativeOf(combo);
    HWND field = ::FindWindowExA(box, nullptr, "Edit", nullptr);
    if (field == nullptr) {
        throw std::logic_error(combo.Name() + " has no edit field");
    }
    ::SetFocus(field);
    ::SendMessageA(field, EM_SETSEL, 0, -1);
    for (const char c : text) {
        ::SendMessageA(field, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)), 1);
    }
}

std::string WindowDriver::TextOf(HWND window) const {
    return WindowText(window);
}

testing::AssertionResult WindowDriver::RunToVersionPage(const std::string& port,
                                                        std::chrono::milliseconds limit) {
    TForm1& form = *form_;
    Click(form.SpeedButtonStart);
    // The port list is built at a tick after the page shows; typing before
    // it would be overwritten.
    if (!PumpUntil([&] { return form.PortRefreshPending == 0 && !form.cbxComPort.Items().empty(); },
                   limit)) {
        return testing::AssertionFailure() << "no port list";
    }
    TypeInto(form.cbxComPort, port);
    if (!PumpUntil([&] { return form.cbxComPort.Text() == port; }, limit)) {
        return testing::AssertionFailure()
               << "the port box holds \"" << form.cbxComPort.Text() << '"';
    }
    Click(form.OpenPort);
    if (!PumpUntil(
            [&] { return window_->Renderer().Shown(form.SpeedButtonFrmVerWantToContinueYes); },
            limit)) {
        return testing::AssertionFailure()
               << boxes_.Transcript() << "status: " << form.lblUpgradeStatus.Caption();
    }
    return testing::AssertionSuccess();
}

}  // namespace tideload::test
