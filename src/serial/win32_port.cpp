#include "serial/win32_port.h"

#include <windows.h>

#include <charconv>
#include <string>

#include "vcl/win32_utf16.h"

namespace tideload {
namespace {

constexpr int kHighestComPort = 256;
constexpr DWORD kAllCommEvents = 0x1FF;
// A read returns what came within a second; writes are bounded by Write's
// own limit, so the driver gets no write time-out.
constexpr DWORD kReadTotalMs = 1000;

// Drops the input and output queues of the handle after a failed transfer, so
// that the port's error state does not stop the next one.
void ClearErrors(HANDLE handle) {
    DWORD errors = 0;
    ::ClearCommError(handle, &errors, nullptr);
}

// GetLastError of a failed call; `fallback` when it says 0, which would read
// as success.
int LastErrorCode(DWORD fallback) {
    const DWORD error = ::GetLastError();
    return static_cast<int>(error != 0 ? error : fallback);
}

}  // namespace

struct Win32Port::Overlapped {
    OVERLAPPED read{};
    OVERLAPPED write{};
};

int ComPortNumber(std::string_view name) {
    if (name.size() > 3 && (name[0] == 'C' || name[0] == 'c') &&
        (name[1] == 'O' || name[1] == 'o') && (name[2] == 'M' || name[2] == 'm')) {
        name.remove_prefix(3);
    }
    if (name.empty() || name[0] == '0') {
        return 0;
    }
    int number = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
    if (error != std::errc() || end != name.data() + name.size() || number < 1 ||
        number > kHighestComPort) {
        return 0;
    }
    return number;
}

std::string DevicePath(std::string_view name) {
    const int number = ComPortNumber(name);
    if (number == 0) {
        return std::string(name);
    }
    return "\\\\.\\COM" + std::to_string(number);
}

Win32Port::Win32Port() : handle_(INVALID_HANDLE_VALUE), io_(std::make_unique<Overlapped>()) {
    // Manual reset, not signalled, unnamed: one for every read, one for
    // every write.
    io_->read.hEvent = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    io_->write.hEvent = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

Win32Port::~Win32Port() {
    Close();
    for (HANDLE event : {io_->read.hEvent, io_->write.hEvent}) {
        if (event != nullptr) {
            ::CloseHandle(event);
        }
    }
}

bool Win32Port::IsOpen() const {
    return handle_ != INVALID_HANDLE_VALUE;
}

int Win32Port::Open(const std::string& path) {
    Close();
    path_ = path;
    if (io_->read.hEvent == nullptr || io_->write.hEvent == nullptr) {
        return Fail("CreateEventA", ERROR_NOT_ENOUGH_MEMORY);
    }
    HANDLE handle = ::CreateFileW(Utf16(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return Fail("CreateFileW", LastErrorCode(ERROR_FILE_NOT_FOUND));
    }
    // Not a communications device (a file, a pipe) or a driver that takes no
    // time-outs: not a port to use.
    const auto refuse = [&](std::string_view call) {
        const int error = LastErrorCode(ERROR_INVALID_HANDLE);
        ::CloseHandle(handle);
        return Fail(call, error);
    };
    if (!::SetCommMask(handle, kAllCommEvents)) {
        return refuse("SetCommMask");
    }
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.ReadTotalTimeoutMultiplier = 0;
    timeouts.ReadTotalTimeoutConstant = kReadTotalMs;
    if (!::SetCommTimeouts(handle, &timeouts)) {
        return refuse("SetCommTimeouts");
    }
    handle_ = handle;
    last_error_ = PortError{};
    return 0;
}

void Win32Port::Close() {
    if (handle_ == INVALID_HANDLE_VALUE) {
        return;
    }
    ::CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    path_.clear();
}

int Win32Port::RecordLastError(std::string_view call) {
    return Fail(call, LastErrorCode(ERROR_GEN_FAILURE));
}

int Win32Port::Fail(std::string_view call, int code) {
    last_error_ = SystemFailure(call, path_, code);
    return code;
}

int Win32Port::FailTransfer(std::string_view call, int code) {
    transfer_error_ = code;
    return Fail(call, code);
}

int Win32Port::Finish(Transfer transfer, std::chrono::milliseconds limit) {
    OVERLAPPED& record = transfer == Transfer::Read ? io_->read : io_->write;
    // The transfer's own error comes through GetOverlappedResult; it is told
    // as the call that started the transfer.
    const std::string_view call = transfer == Transfer::Read ? "ReadFile" : "WriteFile";
    const DWORD wait = static_cast<DWORD>(limit.count() > 0 ? limit.count() : 0);
    const bool late = ::WaitForSingleObject(record.hEvent, wait) != WAIT_OBJECT_0;
    if (late) {
        ::CancelIoEx(handle_, &record);
    }
    DWORD moved = 0;
    if (::GetOverlappedResult(handle_, &record, &moved, TRUE)) {
        return static_cast<int>(moved);
    }
    const DWORD error = ::GetLastError();
    // Aborted by our own cancel at the limit: a read's limit is how long the
    // caller waits for bytes that may never come, a write's is a failure.
    // ERROR_TIMEOUT rather than the wait's WAIT_TIMEOUT: it is an error
    // code, and wine has a text for it. Aborted otherwise, the transfer was
    // ended by the driver (its device went).
    if (late && error == ERROR_OPERATION_ABORTED) {
        if (transfer == Transfer::Write) {
            FailTransfer(call, ERROR_TIMEOUT);
        }
    } else {
        FailTransfer(call, static_cast<int>(error));
        ClearErrors(handle_);
    }
    return static_cast<int>(moved);
}

int Win32Port::Read(std::uint8_t* buffer, int count, std::chrono::milliseconds limit) {
    transfer_error_ = 0;
    if (!IsOpen() || count <= 0) {
        return 0;
    }
    ClearErrors(handle_);
    OVERLAPPED& record = io_->read;
    ::ResetEvent(record.hEvent);
    DWORD got = 0;
    if (::ReadFile(handle_, buffer, static_cast<DWORD>(count), &got, &record)) {
        return static_cast<int>(got);
    }
    if (const DWORD error = ::GetLastError(); error != ERROR_IO_PENDING) {
        FailTransfer("ReadFile", static_cast<int>(error));
        ClearErrors(handle_);
        return 0;
    }
    return Finish(Transfer::Read, limit);
}

int Win32Port::Write(const std::uint8_t* buffer, int count, std::chrono::milliseconds limit) {
    transfer_error_ = 0;
    if (!IsOpen() || count <= 0) {
        return 0;
    }
    OVERLAPPED& record = io_->write;
    ::ResetEvent(record.hEvent);
    DWORD put = 0;
    if (::WriteFile(handle_, buffer, static_cast<DWORD>(count), &put, &record)) {
        return static_cast<int>(put);
    }
    if (const DWORD error = ::GetLastError(); error != ERROR_IO_PENDING) {
        FailTransfer("WriteFile", static_cast<int>(error));
        ClearErrors(handle_);
        return 0;
    }
    return Finish(Transfer::Write, limit);
}

}  // namespace tideload
