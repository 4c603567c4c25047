#include "win32/folder_host.h"

#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <memory>

#include "serial/port_error.h"
#include "vcl/win32_utf16.h"

namespace tideload {
namespace {

constexpr const wchar_t* kValue = L"FirmwareFolder";

struct ReleaseInterface {
    void operator()(IUnknown* object) const { object->Release(); }
};
template <typename Interface>
using Held = std::unique_ptr<Interface, ReleaseInterface>;

// COM for the dialog, on the window's thread; a thread that has it already
// keeps it as it is.
class ComApartment {
  public:
    ComApartment()
        : result_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
    ~ComApartment() {
        if (SUCCEEDED(result_)) {
            ::CoUninitialize();
        }
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

  private:
    HRESULT result_;
};

// The shell takes a folder without its trailing separator, except a drive's.
std::wstring ShellFolder(std::string_view folder) {
    std::wstring wide = Utf16(folder);
    while (wide.size() > 3 && (wide.back() == L'\\' || wide.back() == L'/')) {
        wide.pop_back();
    }
    return wide;
}

}  // namespace

void Win32FolderHost::TellFailure(const char* call, HRESULT result) const {
    char text[160];
    std::snprintf(text, sizeof text, "The folder dialog could not be opened.\n%s failed: 0x%08lX",
                  call, static_cast<unsigned long>(result));
    ::MessageBoxA(owner_, text, "Firmware folder", MB_OK | MB_ICONERROR);
}

std::string Win32FolderHost::AskFolder(std::string_view title, std::string_view start) {
    const ComApartment apartment;
    IFileOpenDialog* created = nullptr;
    HRESULT result = ::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                        IID_PPV_ARGS(&created));
    if (FAILED(result)) {
        TellFailure("CoCreateInstance(FileOpenDialog)", result);
        return {};
    }
    const Held<IFileOpenDialog> dialog(created);
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST |
                       FOS_NOCHANGEDIR);
    dialog->SetTitle(Utf16(title).c_str());
    if (!start.empty()) {
        IShellItem* folder = nullptr;
        if (SUCCEEDED(::SHCreateItemFromParsingName(ShellFolder(start).c_str(), nullptr,
                                                    IID_PPV_ARGS(&folder)))) {
            const Held<IShellItem> held(folder);
            dialog->SetFolder(folder);
        }
    }
    result = dialog->Show(owner_);
    if (result == HRESULT_FROM_WIN32(ERROR_CANCELLED)) {
        return {};
    }
    if (FAILED(result)) {
        TellFailure("IFileOpenDialog::Show", result);
        return {};
    }
    IShellItem* chosen = nullptr;
    result = dialog->GetResult(&chosen);
    if (FAILED(result)) {
        TellFailure("IFileOpenDialog::GetResult", result);
        return {};
    }
    const Held<IShellItem> held(chosen);
    PWSTR path = nullptr;
    result = chosen->GetDisplayName(SIGDN_FILESYSPATH, &path);
    if (FAILED(result)) {
        TellFailure("IShellItem::GetDisplayName", result);
        return {};
    }
    const std::string folder = Utf8(path);
    ::CoTaskMemFree(path);
    return folder;
}

std::string Win32FolderHost::RememberedFolder() {
    DWORD bytes = 0;
    if (::RegGetValueW(HKEY_CURRENT_USER, key_.c_str(), kValue, RRF_RT_REG_SZ, nullptr, nullptr,
                       &bytes) != ERROR_SUCCESS) {
        return {};
    }
    std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    if (::RegGetValueW(HKEY_CURRENT_USER, key_.c_str(), kValue, RRF_RT_REG_SZ, nullptr,
                       value.data(), &bytes) != ERROR_SUCCESS) {
        return {};
    }
    value.resize(value.find(L'\0'));
    return Utf8(value);
}

std::string Win32FolderHost::RememberFolder(std::string_view folder) {
    const std::wstring value = Utf16(folder);
    const LSTATUS status =
        ::RegSetKeyValueW(HKEY_CURRENT_USER, key_.c_str(), kValue, REG_SZ, value.c_str(),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    if (status == ERROR_SUCCESS) {
        return {};
    }
    return "RegSetKeyValueW HKEY_CURRENT_USER\\" + Utf8(key_) + " " + Utf8(kValue) + ": " +
           SystemErrorText(static_cast<int>(status));
}

}  // namespace tideload
