#pragma once

#include <windows.h>

#include <string>

#include "wizard/folder_host.h"

namespace tideload {

// The firmware folder on Windows: the system's folder dialog
// (IFileOpenDialog with FOS_PICKFOLDERS) and the remembered folder, the
// value FirmwareFolder below HKEY_CURRENT_USER\<key> (per user; both
// editions share it). Every call is wide, so folder names outside the ANSI
// code page are kept.
class Win32FolderHost : public FolderHost {
  public:
    static constexpr const wchar_t* kKey = L"Software\\tideload";

    explicit Win32FolderHost(std::wstring key = kKey) : key_(std::move(key)) {}

    // The dialog belongs to `owner` once it is set.
    void SetOwnerWindow(HWND owner) { owner_ = owner; }

    std::string AskFolder(std::string_view title, std::string_view start) override;
    std::string RememberedFolder() override;
    std::string RememberFolder(std::string_view folder) override;

  private:
    void TellFailure(const char* call, HRESULT result) const;

    std::wstring key_;
    HWND owner_ = nullptr;
};

}  // namespace tideload
