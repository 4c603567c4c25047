// The wizard's Win32 program: tideload.exe (firmware edition) and
// tideboot.exe (bootloader edition) are built from this file with
// TIDELOAD_EDITION 0 or 1.

// Before windows.h, whose EV_* macros would rewrite the port's constants.
#include "wizard/form1.h"

#include <windows.h>

#include <commctrl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "tideload_version.h"
#include "vcl/program_arguments.h"
#include "vcl/win32_utf16.h"
#include "win32/folder_host.h"
#include "win32/gdi_drawing_painter.h"
#include "win32/hand_over_pump.h"
#include "win32/windows_platform.h"
#include "win32/wizard_window.h"
#include "wizard/win32_port_discovery.h"

#ifndef TIDELOAD_EDITION
#error "TIDELOAD_EDITION must be 0 (tideload) or 1 (tideboot)"
#endif

namespace {

constexpr const char* kProgram = TIDELOAD_EDITION == 0 ? "tideload" : "tideboot";
constexpr const char* kUsage =
    "Usage: %s [--firmware-dir DIR | DIR] [--time-scale F]\n\n"
    "--firmware-dir DIR\tFolder that holds Bin\\ (default: the remembered folder, else the "
    "program's).\n"
    "DIR\tThe same as --firmware-dir DIR.\n"
    "--time-scale F\tTesting aid: multiplies every timer interval and pause (default 1).\n"
    "--version\tPrint the program's name and version and exit.";

struct Options {
    // Holds Bin\; empty: the remembered folder, else the program's.
    std::string firmwareFolder;
    double timeScale = 1.0;
};

// A window program started from the desktop or a console has no standard
// output or error: the text goes to a message box. A script that redirects
// them reads it there instead.
void Tell(DWORD stream, const std::string& text, UINT icon) {
    const HANDLE handle = ::GetStdHandle(stream);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE &&
        ::GetFileType(handle) != FILE_TYPE_UNKNOWN) {
        // Written to the handle itself: a window program's C streams are not
        // always tied to the handles it inherited.
        const std::string line = text + "\n";
        DWORD written = 0;
        ::WriteFile(handle, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
        return;
    }
    ::MessageBoxW(nullptr, tideload::Utf16(text).c_str(), tideload::Utf16(kProgram).c_str(),
                  MB_OK | icon);
}

// Usage and errors; the program ends with 2 (0 for --help).
[[noreturn]] void Refuse(const std::string& problem, int exitCode) {
    char usage[640];
    std::snprintf(usage, sizeof usage, kUsage, kProgram);
    const std::string text = problem.empty() ? usage : problem + "\n\n" + usage;
    if (exitCode == 0) {
        Tell(STD_OUTPUT_HANDLE, text, MB_ICONINFORMATION);
    } else {
        Tell(STD_ERROR_HANDLE, text, MB_ICONERROR);
    }
    std::exit(exitCode);
}

Options ReadOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        // A folder dropped on the program's icon comes as a bare argument.
        if (argv[i][0] != '-') {
            if (!options.firmwareFolder.empty()) {
                Refuse("Unexpected argument \"" + std::string(argv[i]) + "\": \"" +
                           options.firmwareFolder + "\" names the firmware folder already.",
                       2);
            }
            options.firmwareFolder = argv[i];
            continue;
        }
        std::string_view argument = argv[i];
        std::optional<std::string> value;
        if (const auto equals = argument.find('='); equals != std::string_view::npos) {
            value = std::string(argument.substr(equals + 1));
            argument = argument.substr(0, equals);
        }
        if (argument == "--help" || argument == "-h") {
            Refuse("", 0);
        }
        if (argument == "--version") {
            if (value) {
                Refuse("--version takes no value.", 2);
            }
            Tell(STD_OUTPUT_HANDLE, std::string(kProgram) + " " + tideload::kVersion,
                 MB_ICONINFORMATION);
            std::exit(0);
        }
        if (argument != "--firmware-dir" && argument != "--time-scale") {
            Refuse("Unknown option \"" + std::string(argument) + "\".", 2);
        }
        if (!value) {
            if (i + 1 >= argc) {
                Refuse("Missing value after option \"" + std::string(argument) + "\".", 2);
            }
            value = argv[++i];
        }
        if (argument == "--time-scale") {
            char* end = nullptr;
            options.timeScale = std::strtod(value->c_str(), &end);
            if (value->empty() || *end != '\0' || !std::isfinite(options.timeScale) ||
                options.timeScale <= 0) {
                Refuse("--time-scale needs a positive number, not \"" + *value + "\".", 2);
            }
        } else if (!options.firmwareFolder.empty()) {
            Refuse("Both --firmware-dir and \"" + options.firmwareFolder +
                       "\" name the firmware folder.",
                   2);
        } else {
            options.firmwareFolder = *value;
        }
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tideload;

    ProgramArguments arguments(argc, argv);
    const Options options = ReadOptions(arguments.Count(), arguments.Values());
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                        ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    GdiPlusSession gdiPlus;

    WindowsPlatform platform(options.timeScale);
    TApplication application(platform);
    platform.SetApplication(&application);
    // Serves the port threads' hand-overs; it outlives the form and its port.
    Win32HandOverPump pump(application);
    int result = 0;
    try {
        application.SetTitle("");
        SetupApiPortDiscovery discovery;
        TForm1 form(application, TIDELOAD_EDITION, discovery);
        form.Record().program = std::string(kProgram) + " " + tideload::kVersion;
        Win32FolderHost folders;
        form.SetFolderHost(&folders);
        form.FindFirmwarePackage(options.firmwareFolder);
        Win32WizardWindow window(form, options.timeScale);
        platform.SetOwnerWindow(window.Handle());
        folders.SetOwnerWindow(window.Handle());
        window.Show();
        result = window.Run();
        platform.SetOwnerWindow(nullptr);
    } catch (const std::exception& error) {
        platform.ShowException(error.what());
    }
    return result;
}
