#include "win32/folder_drop.h"

#include "vcl/win32_utf16.h"

namespace tideload {

std::string DroppedFolder(HDROP drop) {
    std::wstring path;
    if (::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) == 1) {
        const UINT length = ::DragQueryFileW(drop, 0, nullptr, 0);
        path.assign(length + 1, L'\0');
        path.resize(::DragQueryFileW(drop, 0, path.data(), length + 1));
    }
    ::DragFinish(drop);
    const DWORD attributes =
        path.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return {};
    }
    return Utf8(path);
}

}  // namespace tideload
