#include "win32/windows_platform.h"

#include <commdlg.h>
#include <knownfolders.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "vcl/win32_utf16.h"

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

// Pairs of a name and its patterns, ended by an empty name.
constexpr wchar_t kLogFilters[] = L"Log files (*.log;*.txt)\0*.log;*.txt\0All files\0*.*\0";
// Room for the longest path Windows takes, 32767 characters and the end.
constexpr std::size_t kPathRoom = 32768;

std::wstring DocumentsFolder() {
    PWSTR folder = nullptr;
    std::wstring path;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &folder))) {
        path = folder;
    }
    ::CoTaskMemFree(folder);
    return path;
}

}  // namespace

TModalResult WindowsPlatform::MessageBox(std::string_view text, std::string_view caption,
                                         TMsgButtons buttons, TMsgIcon icon,
                                         TModalResult defaultAnswer) {
    const bool askCancel = buttons == TMsgButtons::OkCancel;
    const UINT style =
        (askCancel ? MB_OKCANCEL : MB_OK) | IconStyle(icon) |
        (askCancel && defaultAnswer == TModalResult::Cancel ? MB_DEFBUTTON2 : MB_DEFBUTTON1) |
        (owner_ != nullptr ? MB_APPLMODAL : MB_TASKMODAL);
    const int answer = ::MessageBoxW(owner_, Utf16(text).c_str(), Utf16(caption).c_str(), style);
    if (buttons == TMsgButtons::Ok) {
        return TModalResult::Ok;
    }
    return answer == IDOK ? TModalResult::Ok : TModalResult::Cancel;
}

void WindowsPlatform::ShowMessage(std::string_view text) {
    MessageBox(text, ApplicationTitle(), TMsgButtons::Ok, TMsgIcon::None, TModalResult::Ok);
}

void WindowsPlatform::ShowException(std::string_view message) {
    MessageBox(message, ApplicationTitle(), TMsgButtons::Ok, TMsgIcon::Error, TModalResult::Ok);
}

std::string WindowsPlatform::AskSaveFileName(std::string_view title,
                                             std::string_view suggestedName) {
    const std::wstring caption = Utf16(title);
    const std::wstring folder = DocumentsFolder();
    std::vector<wchar_t> path(kPathRoom, L'\0');
    const std::wstring suggested = Utf16(suggestedName).substr(0, kPathRoom - 1);
    suggested.copy(path.data(), suggested.size());

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner_;
    dialog.lpstrFilter = kLogFilters;
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = static_cast<DWORD>(path.size());
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    dialog.lpstrTitle = caption.c_str();
    dialog.lpstrDefExt = L"log";
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_EXPLORER;
    if (::GetSaveFileNameW(&dialog) != FALSE) {
        return Utf8(path.data());
    }
    // Zero when the user cancelled; anything else is the dialog's own failure.
    if (const DWORD failure = ::CommDlgExtendedError(); failure != 0) {
        char text[96];
        std::snprintf(text, sizeof text, "GetSaveFileNameW failed (CommDlgExtendedError 0x%04lX).",
                      static_cast<unsigned long>(failure));
        MessageBox(text, title, TMsgButtons::Ok, TMsgIcon::Error, TModalResult::Ok);
    }
    return {};
}

void WindowsPlatform::OpenUrl(std::string_view url) {
    ::ShellExecuteW(owner_, L"open", Utf16(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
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
