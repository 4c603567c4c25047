// The firmware folder in the Win32 window under wine: the system's folder
// dialog filled in from another thread as a user does, a folder dropped
// from Explorer (WM_DROPFILES), and the choice kept below HKEY_CURRENT_USER
// for the next start. Then tideload.exe itself, started with a folder as its
// first argument, upgrades a simulated device (when scripts/wine-window-tests
// names one).

#include "window_driver.h"

#include <shlobj.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "platform/utf8_path.h"
#include "support/firmware_folder.h"
#include "vcl/win32_utf16.h"
#include "win32/folder_host.h"

namespace tideload::test {
namespace {

using std::chrono::milliseconds;
constexpr milliseconds kStepLimit{10000};

// The folder as the program holds it: Windows separators, one at the end.
std::string WindowsFolder(const TempFolder& folder) {
    return Utf8FromPath(folder.Path()) + '\\';
}

// The remembered folder as the registry holds it; nullopt without one.
std::optional<std::wstring> StoredFolder(const std::wstring& key) {
    wchar_t value[1024] = {};
    DWORD bytes = sizeof value;
    if (::RegGetValueW(HKEY_CURRENT_USER, key.c_str(), L"FirmwareFolder", RRF_RT_REG_SZ, nullptr,
                       value, &bytes) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::wstring(value);
}

// Drops `paths` on `window` as Explorer does: a DROPFILES block of wide
// names, each ended by a zero, the list by one more. The window frees it.
void DropOn(HWND window, const std::vector<std::wstring>& paths) {
    std::wstring names;
    for (const std::wstring& path : paths) {
        names += path + L'\0';
    }
    names += L'\0';
    const SIZE_T bytes = sizeof(DROPFILES) + names.size() * sizeof(wchar_t);
    HGLOBAL block = ::GlobalAlloc(GHND, bytes);
    ASSERT_NE(block, nullptr);
    auto* drop = static_cast<DROPFILES*>(::GlobalLock(block));
    drop->pFiles = sizeof(DROPFILES);
    drop->pt = POINT{200, 150};
    drop->fWide = TRUE;
    std::copy(names.begin(), names.end(),
              reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(drop) + sizeof(DROPFILES)));
    ::GlobalUnlock(block);
    ::PostMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0);
}

class FolderWindowTest : public ::testing::Test {
  protected:
    FolderWindowTest() {
        package.InstallUsablePackage();
        host.SetOwnerWindow(driver.Handle());
        form.SetFolderHost(&host);
        form.FindFirmwarePackage(WindowsFolder(empty));
    }
    ~FolderWindowTest() override {
        form.SetFolderHost(nullptr);
        ::RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
    }

    // Runs the window until the form uses `folder`.
    bool Uses(const std::string& folder) {
        return driver.PumpUntil([&] { return form.ProgramFolder == folder; }, kStepLimit);
    }
    std::string StartPageText() const { return form.StaticTextFirmwarePackage.Caption(); }

    // A key of the test's own, so that the user's setting stays as it is.
    const std::wstring key = L"Software\\tideload-test-" + std::to_wstring(::GetCurrentProcessId());
    WindowDriver driver{EditionFirmware};
    TForm1& form = driver.Form();
    Win32FolderHost host{key};
    FirmwareFolder package{"tideload-package-"};
    FirmwareFolder empty{"tideload-empty-"};
};

TEST_F(FolderWindowTest, TheFolderDialogTakesTheFolderTheUserTypes) {
    ASSERT_TRUE(driver.Window().Renderer().Shown(form.SpeedButtonFirmwareFolder));
    EXPECT_NE(StartPageText().find("No Bin/Firmware.csv"), std::string::npos) << StartPageText();
    driver.Boxes().SaveNextAs(Utf8FromPath(package.Path()));
    driver.Click(form.SpeedButtonFirmwareFolder);
    ASSERT_TRUE(Uses(WindowsFolder(package))) << driver.Boxes().Transcript();
    const BoxAnswerer::Box dialog = driver.Boxes().Last();
    EXPECT_EQ(dialog.caption, "Firmware folder");
    EXPECT_EQ(dialog.owner, driver.Handle());
    EXPECT_EQ(StartPageText(), "Firmware folder: " + WindowsFolder(package) +
                                   "\nFound firmware V2.4.1, kernel K2.4.1.");
    EXPECT_EQ(StoredFolder(key), Utf16(WindowsFolder(package)));
    EXPECT_EQ(driver.Boxes().Count(), 1) << driver.Boxes().Transcript();
}

TEST_F(FolderWindowTest, CancellingTheFolderDialogKeepsTheFolder) {
    driver.Boxes().AnswerNext(IDCANCEL);
    driver.Click(form.SpeedButtonFirmwareFolder);
    ASSERT_TRUE(driver.PumpUntil([&] { return driver.Boxes().Count() == 1; }, kStepLimit));
    static_cast<void>(driver.PumpUntil([] { return false; }, milliseconds(200)));
    EXPECT_EQ(form.ProgramFolder, WindowsFolder(empty));
    EXPECT_FALSE(StoredFolder(key).has_value());
}

TEST_F(FolderWindowTest, AFolderDroppedFromExplorerIsTaken) {
    DropOn(driver.Handle(), {package.Path().wstring()});
    ASSERT_TRUE(Uses(WindowsFolder(package)));
    EXPECT_EQ(StoredFolder(key), Utf16(WindowsFolder(package)));
    EXPECT_EQ(StartPageText(), "Firmware folder: " + WindowsFolder(package) +
                                   "\nFound firmware V2.4.1, kernel K2.4.1.");
}

TEST_F(FolderWindowTest, FilesSeveralItemsAndDropsDuringARunAreLeft) {
    DropOn(driver.Handle(), {(package.Path() / "Bin" / "Firmware.csv").wstring()});
    DropOn(driver.Handle(), {package.Path().wstring(), empty.Path().wstring()});
    static_cast<void>(driver.PumpUntil([] { return false; }, milliseconds(300)));
    EXPECT_EQ(form.ProgramFolder, WindowsFolder(empty));

    driver.Click(form.SpeedButtonStart);
    ASSERT_TRUE(driver.PumpUntil(
        [&] {
            return form.PageControlFirmwareUpgradeStage.ActivePage() == &form.TabSheetConnectDevice;
        },
        kStepLimit));
    DropOn(driver.Handle(), {package.Path().wstring()});
    static_cast<void>(driver.PumpUntil([] { return false; }, milliseconds(300)));
    EXPECT_EQ(form.ProgramFolder, WindowsFolder(empty));
    EXPECT_FALSE(StoredFolder(key).has_value());
}

TEST_F(FolderWindowTest, TheChoiceIsTheFolderOfTheNextStart) {
    ASSERT_TRUE(form.FirmwareFolderChosen(Utf8FromPath(package.Path())));
    WindowDriver next(EditionBootloader);
    Win32FolderHost nextHost(key);
    next.Form().SetFolderHost(&nextHost);
    next.Form().FindFirmwarePackage("");
    EXPECT_EQ(next.Form().ProgramFolder, WindowsFolder(package));
    EXPECT_EQ(next.Form().FirmwareFolderInUse().source, FolderSource::Remembered);
    EXPECT_EQ(next.Form().StaticTextFirmwarePackage.Caption(),
              "Firmware folder: " + WindowsFolder(package) + "\nFound bootloaders B1.1.0, B1.2.0.");
    next.Form().SetFolderHost(nullptr);
}

}  // namespace
}  // namespace tideload::test
