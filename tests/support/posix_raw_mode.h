#pragma once

namespace tideload::test {

// Puts the terminal behind `fd` in raw mode (cfmakeraw), as a serial line
// carrying binary blocks needs; false when the terminal refused.
bool MakeRaw(int fd);

}  // namespace tideload::test
