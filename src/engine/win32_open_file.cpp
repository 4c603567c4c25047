#include <cstdio>
#include <cstring>

#include "engine/open_file.h"
#include "platform/utf8_path.h"

namespace tideload {

UniqueFile OpenFile(const std::string& path, const char* mode) {
    // The modes are ASCII ("rb", "ab").
    const std::wstring wideMode(mode, mode + std::strlen(mode));
    return UniqueFile(::_wfopen(PathFromUtf8(path).c_str(), wideMode.c_str()));
}

}  // namespace tideload
