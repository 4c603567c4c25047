#pragma once

#include <string>

#include "engine/unique_file.h"

namespace tideload {

// std::fopen for a UTF-8 path (posix_open_file.cpp, win32_open_file.cpp):
// Windows' fopen takes the ANSI code page, so there the file is opened by
// its wide name. Not open when the system refused; errno tells why.
UniqueFile OpenFile(const std::string& path, const char* mode);

}  // namespace tideload
