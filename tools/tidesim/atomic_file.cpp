#include "tidesim/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tidesim/unique_fd.h"

namespace tideload::sim {
namespace {

std::string Describe(const std::string& operation, int error_number) {
    return operation + ": " + std::strerror(error_number);
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error) {
    const std::string temporary = path + ".part";
    UniqueFd file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!file.Valid()) {
        error = Describe("open " + temporary, errno);
        return false;
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t result = ::write(file.Get(), bytes.data() + written, bytes.size() - written);
        if (result < 0 && errno == EINTR) {
            continue;
        }
        if (result <= 0) {
            error = Describe("write " + temporary, errno);
            ::unlink(temporary.c_str());
            return false;
        }
        written += static_cast<std::size_t>(result);
    }
    // close reports write-back errors, so it is checked rather than left to the owner.
    if (::close(file.Release()) != 0) {
        error = Describe("close " + temporary, errno);
        ::unlink(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = Describe("rename " + temporary + " to " + path, errno);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace tideload::sim
