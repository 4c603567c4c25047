#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "serial/port_error.h"
#include "serial/posix_uucp_lock.h"
#include "serial/unique_fd.h"

namespace tideload {

// The device path of a port name: a plain device name ("ttyUSB0") lives in
// /dev; a text that holds a slash is a path already (pseudo-terminals,
// /dev/serial/by-id/...). An empty name stays empty and opens nothing.
std::string DevicePath(std::string_view name);

enum class LineParity { None, Odd, Even, Mark, Space };

struct LineSettings {
    unsigned rate = 9600;
    LineParity parity = LineParity::None;
    int data_bits = 8;
    int stop_bits = 1;
    bool parity_check = false;
    std::uint8_t xon_char = 17;
    std::uint8_t xoff_char = 19;
};

// The termios c_cflag bits of the frame: character size, parity, stop bits.
// False for a frame that termios cannot describe (4 data bits, 3 stop bits).
bool FrameControlFlags(const LineSettings& settings, std::uint32_t& flags);

// What the port reports about its queues and its line.
struct PortStatus {
    std::uint32_t in_queue = 0;
    std::uint32_t out_queue = 0;
    bool hung_up = false;  // the device vanished or the far end closed
};

// One terminal device opened for exclusive raw use, over termios. The
// settings found at opening are restored on Close. Besides flock and
// TIOCEXCL the port is guarded by a UUCP lock file in `lock_folder`.
class PosixPort {
  public:
    explicit PosixPort(std::string lock_folder = SystemLockFolder());
    PosixPort(const PosixPort&) = delete;
    PosixPort& operator=(const PosixPort&) = delete;
    ~PosixPort();

    // Opens `path` for reading and writing. Returns 0, or the errno of the
    // failure: ENOTTY for anything that is not a terminal, EBUSY when another
    // program or another of our components holds the port (or its lock file).
    int Open(const std::string& path);
    void Close();
    bool IsOpen() const { return fd_.valid(); }
    int Handle() const { return fd_.get(); }

    // Returns 0, or the errno of the refused setting (EINVAL for a value
    // that the platform does not offer or that the driver did not take).
    int Apply(const LineSettings& settings);

    // Reads up to `count` bytes, waiting at most `limit` for them all.
    // Returns the bytes read; fewer after a read error or at the limit.
    int Read(std::uint8_t* buffer, int count, std::chrono::milliseconds limit);
    // Writes `count` bytes, waiting for room at most `limit` in all.
    // Returns the bytes that left; fewer after a write error or at the limit.
    int Write(const std::uint8_t* buffer, int count, std::chrono::milliseconds limit);

    PortStatus Status() const;

    // The process whose lock file made the last Open fail with EBUSY; 0 when
    // none did.
    pid_t LockHolder() const { return lock_.Holder(); }

    // The last call of this port that failed in Open, Apply, Read or Write;
    // a successful Open clears it. A refusing lock file is told as call
    // "lock file" on the lock file's path, and a write that did not finish
    // within its limit as call "write" with ETIMEDOUT.
    const PortError& LastError() const { return last_error_; }
    // The errno of the last Read or Write: 0 when it moved what it could (a
    // read that met its limit included), ETIMEDOUT for a write that did not.
    int TransferError() const { return transfer_error_; }

    // Bytes received since Open: those read plus those waiting. It grows
    // with every byte that arrives, whoever reads, so the event thread can
    // tell new bytes from bytes that are merely still unread.
    std::uint64_t ReceivedTotal() const;

  private:
    struct Saved;

    int OpenLocked();
    // Records the failure of `call` on the port's path; returns `code`.
    int Fail(std::string_view call, int code);
    // The same for a call of Read or Write.
    int FailTransfer(std::string_view call, int code);

    UucpLock lock_;
    UniqueFd fd_;
    std::unique_ptr<Saved> saved_;
    std::string path_;
    PortError last_error_;
    int transfer_error_ = 0;
    std::atomic<std::uint64_t> bytes_read_{0};
};

// Bytes waiting in a port's input queue; 0 when it cannot say.
std::uint32_t InputQueued(int fd);
// Drops what waits in both directions of a port.
void PurgePort(int fd);

}  // namespace tideload
