#include "serial/comm.h"

#include <windows.h>

#include <array>

namespace tideload {
namespace {

// The DCB's parity codes in the order of TParity. paOdd and paEven take the
// codes of their own names (ODDPARITY 1, EVENPARITY 2).
constexpr std::array<BYTE, 5> kParityCodes{NOPARITY, ODDPARITY, EVENPARITY, MARKPARITY,
                                           SPACEPARITY};
// ONESTOPBIT, ONE5STOPBITS, TWOSTOPBITS in the order of TStopBits.
constexpr std::array<BYTE, 3> kStopBitCodes{ONESTOPBIT, ONE5STOPBITS, TWOSTOPBITS};
constexpr WORD kFlowLimit = 1024;

// Firmware blocks carry every byte value, XON and XOFF among them: a driver
// whose own default is software flow control (wine's on a terminal) would
// swallow them and stop the line. So the default is no flow control, as on
// Linux, and the other modes set their handshake.
void ApplyFlowControl(TFlowControl flow, DCB& block) {
    block.fBinary = TRUE;
    block.fOutxCtsFlow = flow == TFlowControl::fcCTS;
    block.fRtsControl = flow == TFlowControl::fcCTS ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_ENABLE;
    block.fOutxDsrFlow = flow == TFlowControl::fcDTR;
    block.fDtrControl = flow == TFlowControl::fcDTR ? DTR_CONTROL_HANDSHAKE : DTR_CONTROL_ENABLE;
    block.fOutX = flow == TFlowControl::fcSoftware;
    block.fInX = flow == TFlowControl::fcSoftware;
}

}  // namespace

int TThreadComm::ApplyDataControlBlock() {
    const HANDLE handle = port_.Handle();
    // Its result is told by SetUpQueues during Open.
    ::SetupComm(handle, read_buf_size_, write_buf_size_);
    // Every field not set below keeps what the driver reports.
    DCB block{};
    block.DCBlength = sizeof block;
    if (!::GetCommState(handle, &block)) {
        return port_.RecordLastError("GetCommState");
    }
    block.BaudRate = BaudRateValue(baud_rate_);
    block.Parity = kParityCodes.at(static_cast<std::size_t>(parity_));
    block.StopBits = kStopBitCodes.at(static_cast<std::size_t>(stop_bits_));
    block.ByteSize = static_cast<BYTE>(static_cast<int>(data_bits_) + 4);
    block.XonChar = event_chars_->XOnChar();
    block.XoffChar = event_chars_->XOffChar();
    block.ErrorChar = event_chars_->ErrorChar();
    block.EofChar = event_chars_->EofChar();
    block.EvtChar = event_chars_->EvtChar();
    block.XonLim = kFlowLimit;
    block.XoffLim = kFlowLimit;
    const auto option = [this](TCommOption which) -> DWORD {
        return options_.test(static_cast<std::size_t>(which)) ? 1 : 0;
    };
    block.fParity = option(TCommOption::coParityCheck);
    block.fDsrSensitivity = option(TCommOption::coDsrSensitivity);
    block.fTXContinueOnXoff = option(TCommOption::coIgnoreXOff);
    block.fErrorChar = option(TCommOption::coErrorChar);
    block.fNull = option(TCommOption::coNullStrip);
    ApplyFlowControl(flow_control_, block);
    if (!::SetCommState(handle, &block)) {
        return port_.RecordLastError("SetCommState");
    }
    return 0;
}

int TThreadComm::SetUpQueues() {
    if (!::SetupComm(port_.Handle(), read_buf_size_, write_buf_size_)) {
        return port_.RecordLastError("SetupComm");
    }
    return 0;
}

void TThreadComm::ClearCommError(int& errors, COMSTAT& comstat) {
    DWORD bits = 0;
    ::COMSTAT status{};
    if (!::ClearCommError(port_.Handle(), &bits, &status)) {
        // The device is gone (a pulled USB adapter): as the Linux port tells it.
        port_.RecordLastError("ClearCommError");
        errors = CE_IOE;
        comstat = COMSTAT{};
        return;
    }
    errors = static_cast<int>(bits);
    comstat.cbInQue = status.cbInQue;
    comstat.cbOutQue = status.cbOutQue;
}

}  // namespace tideload
