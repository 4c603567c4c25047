#include "window_driver.h"

#include <stdexcept>

#include "win32/window_text.h"

namespace tideload::test {

BoxAnswerer::BoxAnswerer(DWORD windowThread)
    : windowThread_(windowThread), thread_([this] { Run(); }) {}

BoxAnswerer::~BoxAnswerer() {
    stop_ = true;
    thread_.join();
}

void BoxAnswerer::AnswerNext(int button, std::function<bool()> ready) {
    const std::lock_guard lock(mutex_);
    button_ = button;
    ready_ = std::move(ready);
}

BoxAnswerer::Box BoxAnswerer::Last() const {
    const std::lock_guard lock(mutex_);
    return last_;
}

std::string BoxAnswerer::Transcript() const {
    const std::lock_guard lock(mutex_);
    return transcript_;
}

void BoxAnswerer::Run() {
    while (!stop_) {
        HWND found = nullptr;
        ::EnumThreadWindows(
            windowThread_,
            [](HWND window, LPARAM out) -> BOOL {
                char type[16] = {};
                ::GetClassNameA(window, type, sizeof type);
                if (std::string(type) == "#32770" && ::IsWindowVisible(window) != FALSE) {
                    *reinterpret_cast<HWND*>(out) = window;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&found));
        if (found == nullptr) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        Box box;
        char text[512] = {};
        ::GetWindowTextA(found, text, sizeof text);
        box.caption = text;
        // The message's static control has the id 0xFFFF in the system's boxes.
        ::GetDlgItemTextA(found, 0xFFFF, text, sizeof text);
        box.text = text;
        box.ok = ::GetDlgItem(found, IDOK) != nullptr;
        box.cancel = ::GetDlgItem(found, IDCANCEL) != nullptr;
        std::function<bool()> ready;
        int button = IDOK;
        {
            const std::lock_guard lock(mutex_);
            last_ = box;
            transcript_ += "[" + box.caption + "] " + box.text + "\n";
            ready = ready_;
            button = button_;
        }
        while (!stop_ && !ready()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ++count_;
        ::PostMessageA(found, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
        while (!stop_ && ::IsWindow(found) != FALSE) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        const std::lock_guard lock(mutex_);
        button_ = IDOK;
        ready_ = [] { return true; };
    }
}

WindowDriver::WindowDriver(std::uint8_t edition) {
    platform_.SetApplication(&application_);
    form_ = std::make_unique<TForm1>(application_, edition, ports_);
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

}  // namespace tideload::test
