#pragma once

#include <string_view>

namespace tideload {

// Sets a rate that has no B-constant (14400, 56000, 128000, 256000) through
// the kernel's termios2 interface, on a port whose other settings are already
// applied. Returns 0, or the errno of the failure with `failed_call` naming
// the call; EINVAL when the driver keeps a rate more than 3 % away from the
// one asked for.
int SetCustomRate(int fd, unsigned rate, std::string_view& failed_call);

}  // namespace tideload
