#pragma once

#include <string>
#include <string_view>

namespace tideload {

// The last system call of a port that failed, with what it was called on, so
// that a message can say "open /dev/ttyUSB0: Device or resource busy" rather
// than a bare number.
struct PortError {
    std::string call;  // "open", "flock", "tcsetattr"...; "CreateFileW", "ReadFile"...
    std::string path;  // the device path (or lock file) it was called on
    int code = 0;      // errno or GetLastError(); 0 = no error
    std::string text;  // the system's own text for the code
    bool Failed() const { return code != 0; }
    // "open /dev/ttyUSB0: Device or resource busy (errno 16)"; on Windows
    // "(error 5)". Empty when nothing failed.
    std::string Describe() const;
};

// A failure of `call` on `path` with the system's error `code`, its text
// filled in.
PortError SystemFailure(std::string_view call, std::string_view path, int code);

// The system's own text for an error code: strerror on Linux; FormatMessageW
// in UTF-8 on Windows, without the trailing line break and full stop. Empty
// when the system has none.
std::string SystemErrorText(int code);

// What the system calls its error numbers: "errno" or "error".
std::string_view SystemCodeName();

}  // namespace tideload
