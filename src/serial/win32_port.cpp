#include "serial/win32_port.h"

#include <windows.h>

#include <charconv>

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

// Waits for an overlapped transfer at most `limit`; one that does not end in
// time is cancelled. Returns the bytes moved.
int Finish(HANDLE handle, OVERLAPPED& record, std::chrono::milliseconds limit) {
    const DWORD wait = static_cast<DWORD>(limit.count() > 0 ? limit.count() : 0);
    if (::WaitForSingleObject(record.hEvent, wait) != WAIT_OBJECT_0) {
        ::CancelIoEx(handle, &record);
    }
    DWORD moved = 0;
    if (!::GetOverlappedResult(handle, &record, &moved, TRUE) &&
        ::GetLastError() != ERROR_OPERATION_ABORTED) {
        ClearErrors(handle);
    }
    return static_cast<int>(moved);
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
    if (io_->read.hEvent == nullptr || io_->write.hEvent == nullptr) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    HANDLE handle = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        return error != 0 ? static_cast<int>(error) : ERROR_FILE_NOT_FOUND;
    }
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.ReadTotalTimeoutMultiplier = 0;
    timeouts.ReadTotalTimeoutConstant = kReadTotalMs;
    if (!::SetCommMask(handle, kAllCommEvents) || !::SetCommTimeouts(handle, &timeouts)) {
        // Not a communications device (a file, a pipe) or a driver that takes
        // no time-outs: not a port to use.
        const DWORD error = ::GetLastError();
        ::CloseHandle(handle);
        return error != 0 ? static_cast<int>(error) : ERROR_INVALID_HANDLE;
    }
    handle_ = handle;
    return 0;
}

void Win32Port::Close() {
    if (handle_ == INVALID_HANDLE_VALUE) {
        return;
    }
    ::CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
}

int Win32Port::Read(std::uint8_t* buffer, int count, std::chrono::milliseconds limit) {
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
    if (::GetLastError() != ERROR_IO_PENDING) {
        ClearErrors(handle_);
        return 0;
    }
    return Finish(handle_, record, limit);
}

int Win32Port::Write(const std::uint8_t* buffer, int count, std::chrono::milliseconds limit) {
    if (!IsOpen() || count <= 0) {
        return 0;
    }
    OVERLAPPED& record = io_->write;
    ::ResetEvent(record.hEvent);
    DWORD put = 0;
    if (::WriteFile(handle_, buffer, static_cast<DWORD>(count), &put, &record)) {
        return static_cast<int>(put);
    }
    if (::GetLastError() != ERROR_IO_PENDING) {
        ClearErrors(handle_);
        return 0;
    }
    return Finish(handle_, record, limit);
}

}  // namespace tideload
