#include "window_driver.h"

#include <stdexcept>

#include "win32/window_text.h"

namespace tideload::test {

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
    const RECT area = window_->Renderer().AreaOf(model);
    if (::IsRectEmpty(&area)) {
        throw std::logic_error(model.Name() + " is not shown");
    }
    const LPARAM middle = MAKELPARAM((area.left + area.right) / 2, (area.top + area.bottom) / 2);
    ::PostMessageA(Handle(), WM_MOUSEMOVE, 0, middle);
    ::PostMessageA(Handle(), WM_LBUTTONDOWN, MK_LBUTTON, middle);
    ::PostMessageA(Handle(), WM_LBUTTONUP, 0, middle);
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
