#include "win32/windows_platform.h"

#include <shellapi.h>

#include <cmath>
#include <string>

namespace tideload {
namespace {

UINT IconStyle(TMsgIcon icon) {
    switch (icon) {
        case TMsgIcon::Error:
            return MB_ICONERROR;
        case TMsgIcon::Warning:
            return MB_ICONWARNING;
        case TMsgIcon::Information:
            return MB_ICONINFORMATION;
        case TMsgIcon::None:
            break;
    }
    return 0;
}

}  // namespace

TModalResult WindowsPlatform::MessageBox(std::string_view text, std::string_view caption,
                                         TMsgButtons buttons, TMsgIcon icon) {
    const std::string body(text);
    const std::string title(caption);
    const UINT style = (buttons == TMsgButtons::OkCancel ? MB_OKCANCEL : MB_OK) | IconStyle(icon) |
                       MB_DEFBUTTON1 | (owner_ != nullptr ? MB_APPLMODAL : MB_TASKMODAL);
    const int answer = ::MessageBoxA(owner_, body.c_str(), title.c_str(), style);
    if (buttons == TMsgButtons::Ok) {
        return TModalResult::Ok;
    }
    return answer == IDOK ? TModalResult::Ok : TModalResult::Cancel;
}

void WindowsPlatform::ShowMessage(std::string_view text) {
    MessageBox(text, ApplicationTitle(), TMsgButtons::Ok, TMsgIcon::None);
}

void WindowsPlatform::ShowException(std::string_view message) {
    MessageBox(message, ApplicationTitle(), TMsgButtons::Ok, TMsgIcon::Error);
}

void WindowsPlatform::OpenUrl(std::string_view url) {
    const std::string address(url);
    ::ShellExecuteA(owner_, "open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void WindowsPlatform::Pause(int milliseconds) {
    if (milliseconds > 0) {
        ::Sleep(static_cast<DWORD>(std::lround(milliseconds * timeScale_)));
    }
}

std::string_view WindowsPlatform::ApplicationTitle() const {
    return application_ != nullptr ? std::string_view(application_->Title()) : std::string_view();
}

}  // namespace tideload
