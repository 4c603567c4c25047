#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "serial/port_error.h"

namespace tideload {

// The number N of a port name "COMN" (any case) or of a bare number "N",
// 1 to 256; 0 for any other name.
int ComPortNumber(std::string_view name);

// The device path of a port name: "COM5", "com5" and a bare "5" give
// "\\.\COM5" (the prefix is needed from COM10 on and harmless below); a name
// that starts with "\\" is a path already. Any other name is passed as it is
// and the opening refuses what is no device. An empty name stays empty.
std::string DevicePath(std::string_view name);

// One communications device of Windows opened for exclusive overlapped use.
// The handle is kept as void* so that <windows.h> stays out of shared code.
class Win32Port {
  public:
    Win32Port();
    Win32Port(const Win32Port&) = delete;
    Win32Port& operator=(const Win32Port&) = delete;
    ~Win32Port();

    // CreateFileW (the path taken as UTF-8) for reading and writing, no
    // sharing, existing devices only, overlapped; then SetCommMask with every
    // event and SetCommTimeouts. Returns 0, or the GetLastError code of the
    // step that failed (the handle is closed again then).
    int Open(const std::string& path);
    void Close();
    bool IsOpen() const;
    void* Handle() const { return handle_; }

    // Reads up to `count` bytes, waiting at most `limit` for them all.
    // Returns the bytes read; fewer after a read error or at the limit.
    int Read(std::uint8_t* buffer, int count, std::chrono::milliseconds limit);
    // Writes `count` bytes, waiting at most `limit` for them to leave.
    // Returns the bytes that left; fewer after a write error or at the limit.
    int Write(const std::uint8_t* buffer, int count, std::chrono::milliseconds limit);

    // The last call of this port that failed in Open, Read or Write, or one
    // that its owner recorded; a successful Open clears it. A write that did
    // not finish within its limit is told as "WriteFile" with ERROR_TIMEOUT.
    const PortError& LastError() const { return last_error_; }
    // The GetLastError code of the last Read or Write: 0 when it moved what
    // it could (a read that met its limit included), ERROR_TIMEOUT for a
    // write that did not.
    int TransferError() const { return transfer_error_; }
    // Records that `call`, made by the owner on Handle() (GetCommState,
    // SetupComm...), failed with GetLastError; returns that code, never 0.
    int RecordLastError(std::string_view call);
    // The device path of the open port.
    const std::string& Path() const { return path_; }

  private:
    // The overlapped records of reads and of writes, each with its event.
    struct Overlapped;
    enum class Transfer { Read, Write };

    // Waits for a pending transfer at most `limit`, cancelling one that does
    // not end in time; returns the bytes moved.
    int Finish(Transfer transfer, std::chrono::milliseconds limit);
    // Records the failure of `call` on the port's path; returns `code`.
    int Fail(std::string_view call, int code);
    // The same for a call of Read or Write.
    int FailTransfer(std::string_view call, int code);

    void* handle_;
    std::unique_ptr<Overlapped> io_;
    std::string path_;
    PortError last_error_;
    int transfer_error_ = 0;
};

}  // namespace tideload
