#pragma once

#include <sys/types.h>
#include <string>
#include <string_view>

namespace tideload {

// The folder where programs that share serial ports leave their UUCP lock
// files: /run/lock, else /var/lock.
std::string SystemLockFolder();

// A UUCP lock file, "LCK..ttyUSB0" in the lock folder, holding the owner's
// process id as ten characters and a newline. Terminal programs that open a
// port without flock or TIOCEXCL still honour these files, and so do we.
class UucpLock {
  public:
    explicit UucpLock(std::string folder) : folder_(std::move(folder)) {}
    UucpLock(const UucpLock&) = delete;
    UucpLock& operator=(const UucpLock&) = delete;
    ~UucpLock() { Release(); }

    // Takes the lock of the device at `path` (symbolic links are followed,
    // so /dev/serial/by-id/... locks the same file as ttyUSB0). Returns 0,
    // or EBUSY with `Holder()` set when a live process holds it. A lock of a
    // process that no longer runs is removed. Where the folder cannot be
    // written (or the device does not exist) no lock is taken and 0 is
    // returned: the port is then guarded by flock alone.
    int Acquire(std::string_view path);
    // Removes the lock file if it is still ours.
    void Release();

    bool Held() const { return !held_.empty(); }
    // The process that held the port at the last refused Acquire.
    pid_t Holder() const { return holder_; }
    // The lock file that refused the last Acquire; empty when none did.
    const std::string& RefusingFile() const { return refusing_; }

  private:
    // Records who holds the port; returns EBUSY.
    int Refuse(pid_t owner, const std::string& lock_path);

    std::string folder_;
    std::string held_;
    pid_t holder_ = 0;
    std::string refusing_;
};

// The lock file's name for a device path: "LCK.." and the device's file name.
// Empty when the path does not lead to a file.
std::string UucpLockName(std::string_view path);

}  // namespace tideload
