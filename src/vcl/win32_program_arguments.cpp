#include <windows.h>

#include <shellapi.h>

#include "vcl/program_arguments.h"
#include "vcl/win32_utf16.h"

namespace tideload {

std::vector<std::string> CommandLineArguments(int argc, const char* const* argv) {
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) {
        return std::vector<std::string>(argv, argv + argc);
    }
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        arguments.push_back(Utf8(wide[i]));
    }
    ::LocalFree(wide);
    return arguments;
}

}  // namespace tideload
