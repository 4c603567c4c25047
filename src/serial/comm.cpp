#include "serial/comm.h"

#include <array>

#include "serial/line_loss.h"
#include "vcl/exception.h"

namespace tideload {
namespace {

constexpr std::array<unsigned, 15> kBaudRates{
    110,   300,   600,   1200,  2400,   4800,   9600,   14400,
    19200, 38400, 56000, 57600, 115200, 128000, 256000,
};

constexpr const char* kPortAlreadyOpen = "Port already assigned (open) (Error: %d)";
constexpr const char* kUpdateFailed = "Error updating DataControlBlock (Error: %d)";
constexpr const char* kQueuesFailed = "Error initializing Read/Write Buffers (Error: %d)";

// A read waits this long for bytes that have not arrived yet.
constexpr std::chrono::milliseconds kReadLimit{1000};

}  // namespace

unsigned BaudRateValue(TBaudRate rate) {
    return kBaudRates.at(static_cast<std::size_t>(rate));
}

TCommEventChars::TCommEventChars(TThreadComm* owner) : owner_(owner) {}

void TCommEventChars::SetXOnChar(char value) {
    xon_ = value;
    Changed();
}

void TCommEventChars::SetXOffChar(char value) {
    xoff_ = value;
    Changed();
}

void TCommEventChars::SetErrorChar(char value) {
    error_ = value;
    Changed();
}

void TCommEventChars::SetEofChar(char value) {
    eof_ = value;
    Changed();
}

void TCommEventChars::SetEvtChar(char value) {
    evt_ = value;
    Changed();
}

void TCommEventChars::Changed() {
    if (owner_ != nullptr) {
        owner_->UpdateDataControlBlock();
    }
}

void TCommEventChars::Assign(const TPersistent& source) {
    const auto* chars = dynamic_cast<const TCommEventChars*>(&source);
    if (chars == nullptr) {
        TPersistent::Assign(source);
        return;
    }
    xon_ = chars->xon_;
    xoff_ = chars->xoff_;
    error_ = chars->error_;
    eof_ = chars->eof_;
    evt_ = chars->evt_;
}

TThreadComm::TThreadComm(TComponent* owner)
    : TComponent(owner), event_chars_(std::make_unique<TCommEventChars>(this)) {}

TThreadComm::~TThreadComm() {
    try {
        Close();
    } catch (const std::exception&) {
        // A handler of another worker failed while the port closed; the port
        // is closed all the same and a destructor has nobody to tell.
    }
}

void TThreadComm::CreateHandle() {
    last_open_error_ = port_.Open(DevicePath(device_name_));
    connected_ = last_open_error_ == 0;
}

PortError TThreadComm::LastPortError() const {
    std::lock_guard guard(lock_);
    return line_lost_ && line_failure_.Failed() ? line_failure_ : port_.LastError();
}

void TThreadComm::MarkLineLost(const PortError& failure) {
    if (!line_lost_) {
        line_lost_ = true;
        line_failure_ = failure;
    }
}

void TThreadComm::NoteTransfer() {
    transfer_error_ = port_.TransferError();
    if (LineLostCode(transfer_error_)) {
        MarkLineLost(port_.LastError());
    }
}

bool TThreadComm::CheckLine() {
    if (!connected_) {
        return false;
    }
    std::lock_guard guard(lock_);
    int errors = 0;
    COMSTAT comstat;
    ClearCommError(errors, comstat);
    if ((errors & CE_IOE) != 0) {
        MarkLineLost(port_.LastError());
    }
    return line_lost_;
}

void TThreadComm::DeviceRemoved() {
    if (connected_) {
        MarkLineLost(RemovalFailure(DevicePath(device_name_)));
    }
}

void TThreadComm::Open() {
    std::lock_guard guard(lock_);
    if (connected_) {
        throw Exception::WithCode(kPortAlreadyOpen, -1);
    }
    transfer_error_ = 0;
    line_lost_ = false;
    line_failure_ = PortError{};
    CreateHandle();
    if (!connected_) {
        return;
    }
    // A refused setting leaves the port open without an event thread until
    // Close, so the caller can correct the setting.
    UpdateDataControlBlock();
    // Refused queue sizes leave a working port: it is told after the start.
    const int queue_error = SetUpQueues();
    ++session_;
    event_thread_ = std::make_unique<TCommEventThread>(port_, suspend_time_, monitor_events_);
    event_thread_->OnCommEvent = [this](TCommEventThread* sender, std::uint32_t event_mask) {
        HandleCommEvent(sender, event_mask);
    };
    event_thread_->Start();
    if (queue_error != 0) {
        throw Exception::WithCode(kQueuesFailed, queue_error);
    }
}

void TThreadComm::Close() {
    if (!connected_) {
        return;
    }
    std::lock_guard guard(lock_);
    ++session_;
    std::exception_ptr failure;
    if (event_thread_) {
        event_thread_->OnCommEvent = nullptr;
        event_thread_->Terminate();
        try {
            event_thread_->WaitFor();
        } catch (...) {
            // Raised by a hand-over of another thread that the wait served;
            // the thread has ended, so the port closes first.
            failure = std::current_exception();
        }
        event_thread_.reset();
    }
    port_.Close();
    connected_ = false;
    line_lost_ = false;
    line_failure_ = PortError{};
    if (failure) {
        std::rethrow_exception(failure);
    }
}

std::chrono::milliseconds TThreadComm::WriteLimit(std::int32_t count) const {
    // Start bit, data, parity and two stop bits at most: 12 bits a byte.
    // Twice the time on the wire plus a second leaves room for a driver that
    // is slow to start.
    const long long bits = static_cast<long long>(count) * 12;
    const long long on_wire_ms = bits * 1000 / BaudRateValue(baud_rate_);
    return std::chrono::milliseconds(2 * on_wire_ms + 1000);
}

std::int32_t TThreadComm::Write(const void* buffer, std::int32_t count) {
    if (!connected_) {
        return -1;
    }
    std::lock_guard guard(lock_);
    if (buffer == nullptr || count <= 0) {
        return 0;
    }
    const int written =
        port_.Write(static_cast<const std::uint8_t*>(buffer), count, WriteLimit(count));
    NoteTransfer();
    return written;
}

std::int32_t TThreadComm::Read(void* buffer, std::int32_t count) {
    if (!connected_) {
        return -1;
    }
    std::lock_guard guard(lock_);
    if (buffer == nullptr || count <= 0) {
        return 0;
    }
    const int got = port_.Read(static_cast<std::uint8_t*>(buffer), count, kReadLimit);
    NoteTransfer();
    return got;
}

void TThreadComm::UpdateDataControlBlock() {
    if (!connected_) {
        return;
    }
    const int error = ApplyDataControlBlock();
    if (error != 0) {
        throw Exception::WithCode(kUpdateFailed, error);
    }
}

void TThreadComm::SettingChanged() {
    std::lock_guard guard(lock_);
    UpdateDataControlBlock();
}

void TThreadComm::SetDeviceName(const std::string& value) {
    if (!connected_ && value != device_name_) {
        device_name_ = value;
    }
}

void TThreadComm::SetReadBufSize(std::uint16_t value) {
    if (!connected_) {
        read_buf_size_ = value;
    }
}

void TThreadComm::SetWriteBufSize(std::uint16_t value) {
    if (!connected_) {
        write_buf_size_ = value;
    }
}

void TThreadComm::SetSuspendTime(std::uint32_t value) {
    if (!connected_) {
        suspend_time_ = value;
    }
}

void TThreadComm::SetMonitorEvents(const TCommEventTypes& value) {
    if (!connected_) {
        monitor_events_ = value;
    }
}

void TThreadComm::SetBaudRate(TBaudRate value) {
    if (value != baud_rate_) {
        baud_rate_ = value;
        SettingChanged();
    }
}

void TThreadComm::SetParity(TParity value) {
    if (value != parity_) {
        parity_ = value;
        SettingChanged();
    }
}

void TThreadComm::SetStopBits(TStopBits value) {
    if (value != stop_bits_) {
        stop_bits_ = value;
        SettingChanged();
    }
}

void TThreadComm::SetDataBits(TDataBits value) {
    if (value != data_bits_) {
        data_bits_ = value;
        SettingChanged();
    }
}

void TThreadComm::SetOptions(const TCommOptions& value) {
    if (value != options_) {
        options_ = value;
        SettingChanged();
    }
}

void TThreadComm::SetFlowControl(TFlowControl value) {
    if (value != flow_control_) {
        flow_control_ = value;
        SettingChanged();
    }
}

void TThreadComm::HandleCommEvent(TCommEventThread* sender, std::uint32_t event_mask) {
    int errors = 0;
    COMSTAT comstat;
    ClearCommError(errors, comstat);
    // A failed wait for events tells the loss in its own code even when the
    // driver's error bits look clear.
    if ((event_mask & EV_ERR) != 0 && sender != nullptr &&
        LineLostCode(sender->WaitFailure().code)) {
        MarkLineLost(sender->WaitFailure());
        errors |= CE_IOE;
    }
    if ((errors & CE_IOE) != 0) {
        MarkLineLost(port_.LastError());
    }

    // A handler may close the port; from then on no further handler runs.
    const std::uint64_t session = session_;
    const auto wanted = [&](std::uint32_t bit, const auto& handler) {
        return (event_mask & bit) != 0 && handler && session_ == session;
    };
    const auto notify = [&](std::uint32_t bit, const TNotifyEvent& handler) {
        if (wanted(bit, handler)) {
            handler(this);
        }
    };

    notify(EV_BREAK, OnBreak);
    notify(EV_CTS, OnCts);
    notify(EV_DSR, OnDsr);
    if (wanted(EV_ERR, OnError)) {
        OnError(this, errors);
    }
    notify(EV_RING, OnRing);
    notify(EV_RLSD, OnRlsd);
    if (comstat.cbInQue > 0 && wanted(EV_RXCHAR, OnRxChar)) {
        OnRxChar(this, comstat.cbInQue);
    }
    notify(EV_RXFLAG, OnRxFlag);
    notify(EV_TXEMPTY, OnTxEmpty);
    if (OnComStatEvent && session_ == session) {
        OnComStatEvent(this, event_mask, comstat);
    }
}

}  // namespace tideload
