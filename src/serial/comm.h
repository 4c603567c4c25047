#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "serial/comm_event_thread.h"
#include "serial/comm_port.h"
#include "serial/port_error.h"
#include "vcl/component.h"

namespace tideload {

enum class TBaudRate {
    br110,
    br300,
    br600,
    br1200,
    br2400,
    br4800,
    br9600,
    br14400,
    br19200,
    br38400,
    br56000,
    br57600,
    br115200,
    br128000,
    br256000,
};
enum class TParity { paNone, paOdd, paEven, paMark, paSpace };
enum class TStopBits { sb10, sb15, sb20 };
enum class TDataBits { da4, da5, da6, da7, da8 };
enum class TFlowControl { fcNone, fcCTS, fcDTR, fcSoftware, fcDefault };
enum class TCommOption { coParityCheck, coDsrSensitivity, coIgnoreXOff, coErrorChar, coNullStrip };
constexpr std::size_t kCommOptionCount = 5;
using TCommOptions = std::bitset<kCommOptionCount>;

// The rate in bits per second of a TBaudRate value.
unsigned BaudRateValue(TBaudRate rate);

// The queues of the port at an event.
struct COMSTAT {
    std::uint32_t cbInQue = 0;
    std::uint32_t cbOutQue = 0;
};

// Error bits of OnError. The line's own errors are not visible through
// termios in raw mode; what a Linux port reports is the loss of the device.
// Windows reports the driver's own bits (CE_RXOVER, CE_FRAME, ...).
constexpr int CE_IOE = 0x0400;

using TCommErrorEvent = std::function<void(TObject* sender, int errors)>;
using TCommRxCharEvent = std::function<void(TObject* sender, std::uint32_t count)>;
using TCommStatEvent = std::function<void(TObject* sender, std::uint32_t status, COMSTAT comstat)>;

class TThreadComm;

// The five special characters of the port. Setting one applies the owner's
// settings again (nothing happens while the owner's port is closed).
class TCommEventChars : public TPersistent {
  public:
    explicit TCommEventChars(TThreadComm* owner);

    char XOnChar() const { return xon_; }
    char XOffChar() const { return xoff_; }
    char ErrorChar() const { return error_; }
    char EofChar() const { return eof_; }
    char EvtChar() const { return evt_; }
    void SetXOnChar(char value);
    void SetXOffChar(char value);
    void SetErrorChar(char value);
    void SetEofChar(char value);
    void SetEvtChar(char value);

    // From another TCommEventChars: copies the five characters, applies nothing.
    void Assign(const TPersistent& source) override;

  private:
    void Changed();

    TThreadComm* owner_;
    char xon_ = 17;
    char xoff_ = 19;
    char error_ = 0;
    char eof_ = 0;
    char evt_ = 0;
};

// The serial port component: state and operations. TComm publishes them.
// All calls come from the main thread; events are delivered there.
class TThreadComm : public TComponent {
  public:
    explicit TThreadComm(TComponent* owner = nullptr);
    ~TThreadComm() override;

    // Raises Exception "Port already assigned (open) (Error: -1)" on an open
    // port and "Error updating DataControlBlock (Error: %d)" for settings the
    // platform refuses; "Error initializing Read/Write Buffers (Error: %d)"
    // when the driver refuses the queue sizes (the port is open then). A
    // device that cannot be opened raises nothing; Connected() stays false.
    void Open();
    void Close();
    bool Connected() const { return connected_; }
    // Bytes written, fewer after a write error (LastTransferError tells
    // it), -1 when the port is not open.
    std::int32_t Write(const void* buffer, std::int32_t count);
    // Bytes read, 0 after a read error (LastTransferError tells it) or for a
    // count of 0, -1 when the port is not open. Waits at most about a second
    // for bytes not yet there.
    std::int32_t Read(void* buffer, std::int32_t count);
    // The system's error code of the last Read or Write: 0 when it moved
    // what it could (a read that met its time limit included).
    int LastTransferError() const { return transfer_error_; }
    void Lock() { lock_.lock(); }
    void Unlock() { lock_.unlock(); }
    // Applies the settings to the open port; nothing while closed.
    void UpdateDataControlBlock();

    // Why the last opening failed (an errno value on Linux, a GetLastError
    // code on Windows), 0 after a success.
    int LastOpenError() const { return last_open_error_; }
    // The port's last failing call, what it was called on and the system's
    // text: "open /dev/ttyUSB0: Device or resource busy (errno 16)". Once
    // the line is lost, the failure that told it.
    PortError LastPortError() const;

    // The line of the open port is gone: a read, write or wait for events
    // failed with a code that means so (LineLostCode), the driver reported
    // the loss, CheckLine found it or the system reported the device
    // removed. Cleared by Open and Close.
    bool LineLost() const { return line_lost_; }
    // Asks the driver whether the open port's device is still there; true
    // when the line is lost.
    bool CheckLine();
    // The system reports the open port's device removed: the line is lost.
    void DeviceRemoved();

  protected:
    virtual void CreateHandle();

    const std::string& DeviceName() const { return device_name_; }
    void SetDeviceName(const std::string& value);
    std::int32_t ReadTimeout() const { return read_timeout_; }
    void SetReadTimeout(std::int32_t value) { read_timeout_ = value; }
    std::int32_t WriteTimeout() const { return write_timeout_; }
    void SetWriteTimeout(std::int32_t value) { write_timeout_ = value; }
    std::uint16_t ReadBufSize() const { return read_buf_size_; }
    void SetReadBufSize(std::uint16_t value);
    std::uint16_t WriteBufSize() const { return write_buf_size_; }
    void SetWriteBufSize(std::uint16_t value);
    std::uint32_t SuspendTime() const { return suspend_time_; }
    void SetSuspendTime(std::uint32_t value);
    const TCommEventTypes& MonitorEvents() const { return monitor_events_; }
    void SetMonitorEvents(const TCommEventTypes& value);
    TBaudRate BaudRate() const { return baud_rate_; }
    void SetBaudRate(TBaudRate value);
    TParity Parity() const { return parity_; }
    void SetParity(TParity value);
    TStopBits StopBits() const { return stop_bits_; }
    void SetStopBits(TStopBits value);
    TDataBits DataBits() const { return data_bits_; }
    void SetDataBits(TDataBits value);
    TCommEventChars& EventChars() { return *event_chars_; }
    const TCommOptions& Options() const { return options_; }
    void SetOptions(const TCommOptions& value);
    TFlowControl FlowControl() const { return flow_control_; }
    void SetFlowControl(TFlowControl value);

    TNotifyEvent OnBreak;
    TNotifyEvent OnCts;
    TNotifyEvent OnDsr;
    TCommErrorEvent OnError;
    TNotifyEvent OnRing;
    TNotifyEvent OnRlsd;
    TCommRxCharEvent OnRxChar;
    TNotifyEvent OnRxFlag;
    TNotifyEvent OnTxEmpty;
    TCommStatEvent OnComStatEvent;

    // The event dispatch: runs in the main thread for every event of the
    // event thread and calls the event properties.
    void HandleCommEvent(TCommEventThread* sender, std::uint32_t event_mask);

    CommPort port_;
    bool connected_ = false;

  private:
    // The system's part (posix_comm.cpp, win32_comm.cpp). ApplyDataControlBlock
    // applies the settings to the open port and SetUpQueues sizes the driver's
    // queues; each returns 0 or the system's error code.
    int ApplyDataControlBlock();
    int SetUpQueues();
    // The driver's error bits and queues; CE_IOE when its device is gone.
    void ClearCommError(int& errors, COMSTAT& comstat);
    // Notes the failure of a Read or Write; a code of a lost line loses it.
    void NoteTransfer();
    // The first failure that told the loss is kept.
    void MarkLineLost(const PortError& failure);
    // Applies the settings again after a change of one of them.
    void SettingChanged();
    std::chrono::milliseconds WriteLimit(std::int32_t count) const;

    std::string device_name_ = "Com2";
    std::int32_t read_timeout_ = 1000;
    std::int32_t write_timeout_ = 1000;
    std::uint16_t read_buf_size_ = 4096;
    std::uint16_t write_buf_size_ = 2048;
    std::uint32_t suspend_time_ = 5;
    TCommEventTypes monitor_events_ = AllCommEvents();
    TBaudRate baud_rate_ = TBaudRate::br9600;
    TParity parity_ = TParity::paNone;
    TStopBits stop_bits_ = TStopBits::sb10;
    TDataBits data_bits_ = TDataBits::da8;
    TCommOptions options_;
    TFlowControl flow_control_ = TFlowControl::fcDefault;
    std::unique_ptr<TCommEventChars> event_chars_;

    int last_open_error_ = 0;
    int transfer_error_ = 0;
    bool line_lost_ = false;
    PortError line_failure_;
    // Counts openings, so that a dispatch under way notices a Close made by
    // one of its handlers and calls no further handler.
    std::uint64_t session_ = 0;
    std::unique_ptr<TCommEventThread> event_thread_;
    mutable std::recursive_mutex lock_;
};

// The published face of the component.
class TComm : public TThreadComm {
  public:
    using TThreadComm::TThreadComm;

    using TThreadComm::BaudRate;
    using TThreadComm::DataBits;
    using TThreadComm::DeviceName;
    using TThreadComm::EventChars;
    using TThreadComm::FlowControl;
    using TThreadComm::MonitorEvents;
    using TThreadComm::Options;
    using TThreadComm::Parity;
    using TThreadComm::ReadBufSize;
    using TThreadComm::ReadTimeout;
    using TThreadComm::SetBaudRate;
    using TThreadComm::SetDataBits;
    using TThreadComm::SetDeviceName;
    using TThreadComm::SetFlowControl;
    using TThreadComm::SetMonitorEvents;
    using TThreadComm::SetOptions;
    using TThreadComm::SetParity;
    using TThreadComm::SetReadBufSize;
    using TThreadComm::SetReadTimeout;
    using TThreadComm::SetStopBits;
    using TThreadComm::SetSuspendTime;
    using TThreadComm::SetWriteBufSize;
    using TThreadComm::SetWriteTimeout;
    using TThreadComm::StopBits;
    using TThreadComm::SuspendTime;
    using TThreadComm::WriteBufSize;
    using TThreadComm::WriteTimeout;

    using TThreadComm::OnBreak;
    using TThreadComm::OnComStatEvent;
    using TThreadComm::OnCts;
    using TThreadComm::OnDsr;
    using TThreadComm::OnError;
    using TThreadComm::OnRing;
    using TThreadComm::OnRlsd;
    using TThreadComm::OnRxChar;
    using TThreadComm::OnRxFlag;
    using TThreadComm::OnTxEmpty;
};

}  // namespace tideload
