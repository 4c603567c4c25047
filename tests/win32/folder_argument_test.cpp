// tideload.exe itself, started with the firmware folder as its first
// argument (as Explorer starts it for a folder dropped on its icon), drives
// a whole upgrade of the simulated device on a COM-mapped pseudo-terminal,
// also from a folder named outside the ANSI code page.
// The remembered folder names a folder without a package, and the program's
// own folder holds none: only the argument can serve. The window lives in
// another process, so it is driven by the messages that a user's mouse and
// keyboard send it. scripts/wine-window-tests names the program, the device
// and the folder where the device saves what it received.

#include "window_driver.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "platform/utf8_path.h"
#include "support/temp_folder.h"
#include "vcl/recording_platform.h"
#include "vcl/win32_utf16.h"
#include "win32/folder_host.h"

namespace tideload::test {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool Within(milliseconds limit, const std::function<bool()>& condition) {
    const auto end = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(milliseconds(50));
    }
    return true;
}

// Where a control of the form lies in the window's client area, worked out
// from the design as the renderer places it (a page fills its page control).
RECT ClientArea(const TControl& model) {
    POINT origin{0, 0};
    for (const TControl* control = &model; control != nullptr && control->Parent() != nullptr;
         control = control->Parent()) {
        if (dynamic_cast<const TTabSheet*>(control) == nullptr) {
            origin.x += control->Left();
            origin.y += control->Top();
        }
    }
    return RECT{origin.x, origin.y, origin.x + model.Width(), origin.y + model.Height()};
}

// The user's setting as it was before the test, put back after it.
class SavedSetting {
  public:
    SavedSetting() {
        wchar_t value[1024] = {};
        DWORD bytes = sizeof value;
        if (::RegGetValueW(HKEY_CURRENT_USER, Win32FolderHost::kKey, L"FirmwareFolder",
                           RRF_RT_REG_SZ, nullptr, value, &bytes) == ERROR_SUCCESS) {
            saved_ = value;
        }
    }
    ~SavedSetting() {
        if (saved_) {
            static_cast<void>(Win32FolderHost().RememberFolder(Utf8(*saved_)));
        } else {
            ::RegDeleteKeyValueW(HKEY_CURRENT_USER, Win32FolderHost::kKey, L"FirmwareFolder");
        }
    }
    SavedSetting(const SavedSetting&) = delete;
    SavedSetting& operator=(const SavedSetting&) = delete;

  private:
    std::optional<std::wstring> saved_;
};

// The program's process and its wizard window, ended with the test.
class ProgramWindow {
  public:
    ProgramWindow() = default;
    ~ProgramWindow() {
        if (process_.hProcess != nullptr) {
            if (::WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
                ::TerminateProcess(process_.hProcess, 99);
                ::WaitForSingleObject(process_.hProcess, 5000);
            }
            ::CloseHandle(process_.hThread);
            ::CloseHandle(process_.hProcess);
        }
    }
    ProgramWindow(const ProgramWindow&) = delete;
    ProgramWindow& operator=(const ProgramWindow&) = delete;

    // Starts the program; the error of CreateProcessW, or empty.
    std::string Start(std::wstring commandLine) {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        if (::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             nullptr, &startup, &process_) == FALSE) {
            return "CreateProcessW " + Utf8(commandLine) + ": error " +
                   std::to_string(::GetLastError());
        }
        return {};
    }

    // The program's wizard window, once it shows.
    HWND Window() {
        if (window_ == nullptr) {
            struct Search {
                DWORD process;
                HWND found;
            } search{process_.dwProcessId, nullptr};
            ::EnumWindows(
                [](HWND candidate, LPARAM out) -> BOOL {
                    auto& wanted = *reinterpret_cast<Search*>(out);
                    DWORD owner = 0;
                    ::GetWindowThreadProcessId(candidate, &owner);
                    char type[64] = {};
                    ::GetClassNameA(candidate, type, sizeof type);
                    if (owner == wanted.process && std::string(type) == "tideload.WizardWindow" &&
                        ::IsWindowVisible(candidate) != FALSE) {
                        wanted.found = candidate;
                        return FALSE;
                    }
                    return TRUE;
                },
                reinterpret_cast<LPARAM>(&search));
            window_ = search.found;
        }
        return window_;
    }
    DWORD WindowThread() { return ::GetWindowThreadProcessId(Window(), nullptr); }

    // A left click at the middle of where the design puts `model`.
    void Click(const TControl& model) {
        // A speed button is a button window of its own, which the mouse
        // reaches and the window below it does not.
        if (HWND button = NativeAt(model, "Button"); button != nullptr) {
            ::PostMessageA(button, BM_CLICK, 0, 0);
            return;
        }
        const RECT area = ClientArea(model);
        const LPARAM middle =
            MAKELPARAM((area.left + area.right) / 2, (area.top + area.bottom) / 2);
        ::PostMessageA(Window(), WM_MOUSEMOVE, 0, middle);
        ::PostMessageA(Window(), WM_LBUTTONDOWN, MK_LBUTTON, middle);
        ::PostMessageA(Window(), WM_LBUTTONUP, 0, middle);
    }

    // The program's native control of `type` at the place of `model`.
    HWND NativeAt(const TControl& model, const char* type) {
        struct Search {
            HWND parent;
            RECT area;
            const char* type;
            HWND found;
        } search{Window(), ClientArea(model), type, nullptr};
        ::EnumChildWindows(
            Window(),
            [](HWND child, LPARAM out) -> BOOL {
                auto& wanted = *reinterpret_cast<Search*>(out);
                char kind[64] = {};
                ::GetClassNameA(child, kind, sizeof kind);
                RECT place{};
                ::GetWindowRect(child, &place);
                ::MapWindowPoints(nullptr, wanted.parent, reinterpret_cast<POINT*>(&place), 2);
                if (std::string(kind) == wanted.type && place.left == wanted.area.left &&
                    place.top == wanted.area.top) {
                    wanted.found = child;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    bool Ended(DWORD limitMs, DWORD& exitCode) {
        if (::WaitForSingleObject(process_.hProcess, limitMs) != WAIT_OBJECT_0) {
            return false;
        }
        ::GetExitCodeProcess(process_.hProcess, &exitCode);
        return true;
    }

  private:
    PROCESS_INFORMATION process_{};
    HWND window_ = nullptr;
};

std::string WindowTextOf(HWND window) {
    char text[512] = {};
    ::SendMessageA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return text;
}

// Starts tideload.exe with `folder` as its first argument, the remembered
// folder naming one without a package, and clicks and types through the
// upgrade of the device on `port`, which saves what it received below
// `received`; then checks it byte for byte against the package's images.
void UpgradeWithFolderArgument(const std::string& program, const std::string& folder,
                               const std::string& port, const std::string& received,
                               const std::string& package) {
    // The design the program's window is placed by.
    RecordingPlatform platform;
    TApplication application(platform);
    ListedPortDiscovery noPorts({});
    const TForm1 design(application, EditionFirmware, noPorts);

    // Remembered: a folder without a package.
    const SavedSetting setting;
    const TempFolder remembered("tideload-remembered-");
    const std::string rememberedFolder = Utf8FromPath(remembered.Path());
    ASSERT_EQ(Win32FolderHost().RememberFolder(rememberedFolder), "");

    ProgramWindow tideload;
    const std::string started =
        tideload.Start(Utf16("\"" + program + "\" \"" + folder + "\" --time-scale 0.05"));
    ASSERT_EQ(started, "");
    ASSERT_TRUE(Within(milliseconds(30000), [&] { return tideload.Window() != nullptr; }))
        << "no window from " << program;
    BoxAnswerer boxes(tideload.WindowThread());

    tideload.Click(design.SpeedButtonStart);
    HWND portBox = nullptr;
    // The port list is built a tick after the page shows ("N/A" without
    // ports); typing before it would be overwritten.
    ASSERT_TRUE(Within(milliseconds(10000), [&] {
        portBox = tideload.NativeAt(design.cbxComPort, "ComboBox");
        return portBox != nullptr && ::IsWindowVisible(portBox) != FALSE &&
               ::SendMessageA(portBox, CB_GETCOUNT, 0, 0) > 0;
    })) << boxes.Transcript();
    HWND field = ::FindWindowExA(portBox, nullptr, "Edit", nullptr);
    ASSERT_NE(field, nullptr);
    ::SendMessageA(field, EM_SETSEL, 0, -1);
    for (const char c : port) {
        ::SendMessageA(field, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)), 1);
    }
    ASSERT_TRUE(Within(milliseconds(5000), [&] { return WindowTextOf(portBox) == port; }))
        << "the port box holds \"" << WindowTextOf(portBox) << '"';
    tideload.Click(design.OpenPort);

    // Yes shows once the device has been read twice, the images read and
    // checked. A press before it shows, and any press on the upgrade page
    // that follows, lands on nothing that takes clicks: Yes is pressed until
    // the device has saved both images of the upgrade.
    const std::filesystem::path saved = PathFromUtf8(received);
    const std::filesystem::path images = PathFromUtf8(package) / "Bin";
    const std::string kernel = ReadBytes(images / "App_700.SBIN");
    const std::string application702 = ReadBytes(images / "App_702.SBIN");
    ASSERT_FALSE(kernel.empty() || application702.empty()) << "the package has no images";
    EXPECT_TRUE(Within(milliseconds(90000), [&] {
        tideload.Click(design.SpeedButtonFrmVerWantToContinueYes);
        std::this_thread::sleep_for(milliseconds(250));
        return ReadBytes(saved / "application.sbin").size() == application702.size() ||
               boxes.Count() > 0;
    })) << boxes.Transcript();
    EXPECT_EQ(boxes.Count(), 0) << boxes.Transcript();
    EXPECT_TRUE(ReadBytes(saved / "kernel.sbin") == kernel) << "kernel.sbin differs";
    EXPECT_TRUE(ReadBytes(saved / "application.sbin") == application702)
        << "application.sbin differs";
    HWND bar = tideload.NativeAt(design.ProgressBar2, "msctls_progress32");
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(Within(milliseconds(10000), [&] {
        return ::SendMessageA(bar, PBM_GETPOS, 0, 0) == 100;
    })) << "the window's progress bar";

    // The argument served this run only: the remembered folder stays.
    EXPECT_EQ(Win32FolderHost().RememberedFolder(), rememberedFolder);

    boxes.AnswerNext(IDOK);
    ::PostMessageA(tideload.Window(), WM_CLOSE, 0, 0);
    DWORD exitCode = 0;
    EXPECT_TRUE(tideload.Ended(10000, exitCode)) << boxes.Transcript();
    EXPECT_EQ(exitCode, 0u);
    EXPECT_EQ(boxes.Last().text, "Are you sure to exit?");
}

TEST(FolderArgumentTest, AFolderAsTheFirstArgumentUpgradesTheDevice) {
    const std::string program = Environment("TIDELOAD_WINE_PROGRAM");
    const std::string port = Environment("TIDELOAD_WINE_ARGUMENT_PORT");
    const std::string package = Environment("TIDELOAD_WINE_PACKAGE");
    const std::string received = Environment("TIDELOAD_WINE_ARGUMENT_RECEIVED");
    if (program.empty() || port.empty() || package.empty() || received.empty()) {
        GTEST_SKIP() << "TIDELOAD_WINE_PROGRAM, TIDELOAD_WINE_ARGUMENT_PORT, TIDELOAD_WINE_PACKAGE "
                        "and TIDELOAD_WINE_ARGUMENT_RECEIVED name no program and device";
    }
    UpgradeWithFolderArgument(program, package, port, received, package);
}

// The package copied into a folder named outside the ANSI code page; the
// program reads its wide command line and opens the images by their wide
// names.
TEST(FolderArgumentTest, AFolderNamedInGreekLettersUpgradesTheDeviceToo) {
    const std::string program = Environment("TIDELOAD_WINE_PROGRAM");
    const std::string port = Environment("TIDELOAD_WINE_GREEK_PORT");
    const std::string package = Environment("TIDELOAD_WINE_PACKAGE");
    const std::string received = Environment("TIDELOAD_WINE_GREEK_RECEIVED");
    if (program.empty() || port.empty() || package.empty() || received.empty()) {
        GTEST_SKIP() << "TIDELOAD_WINE_PROGRAM, TIDELOAD_WINE_GREEK_PORT, TIDELOAD_WINE_PACKAGE "
                        "and TIDELOAD_WINE_GREEK_RECEIVED name no program and device";
    }
    const TempFolder holder("tideload-greek-");
    // "Ελένη", two bytes a letter in UTF-8.
    const std::filesystem::path greek =
        holder.Path() / PathFromUtf8("\xce\x95\xce\xbb\xce\xad\xce\xbd\xce\xb7 2.4.1");
    std::error_code error;
    std::filesystem::copy(PathFromUtf8(package), greek, std::filesystem::copy_options::recursive,
                          error);
    ASSERT_FALSE(error) << "copy the package: " << error.message();
    UpgradeWithFolderArgument(program, Utf8FromPath(greek), port, received, Utf8FromPath(greek));
}

}  // namespace
}  // namespace tideload::test
