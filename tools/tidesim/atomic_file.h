#pragma once

#include <string>
#include <string_view>

namespace tideload::sim {

// Writes bytes to path through path + ".part" and a rename, so that a reader
// sees the old file or the whole new one, never a part. On failure says which
// call failed on which file in error, and leaves no ".part" behind.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error);

}  // namespace tideload::sim
