#include "serial/comm.h"

namespace tideload {
namespace {

LineParity LineParityOf(TParity parity) {
    switch (parity) {
        case TParity::paOdd:
            return LineParity::Odd;
        case TParity::paEven:
            return LineParity::Even;
        case TParity::paMark:
            return LineParity::Mark;
        case TParity::paSpace:
            return LineParity::Space;
        case TParity::paNone:
            break;
    }
    return LineParity::None;
}

}  // namespace

int TThreadComm::ApplyDataControlBlock() {
    LineSettings settings;
    settings.rate = BaudRateValue(baud_rate_);
    settings.parity = LineParityOf(parity_);
    settings.data_bits = static_cast<int>(data_bits_) + 4;
    // One and a half stop bits exist only for 5-bit characters on a UART;
    // termios offers one or two, and two is the closer.
    settings.stop_bits = stop_bits_ == TStopBits::sb10 ? 1 : 2;
    settings.parity_check = options_.test(static_cast<std::size_t>(TCommOption::coParityCheck));
    settings.xon_char = static_cast<std::uint8_t>(event_chars_->XOnChar());
    settings.xoff_char = static_cast<std::uint8_t>(event_chars_->XOffChar());
    return port_.Apply(settings);
}

int TThreadComm::SetUpQueues() {
    // The kernel's queues have fixed sizes: ReadBufSize and WriteBufSize
    // have nothing to set up here.
    return 0;
}

void TThreadComm::ClearCommError(int& errors, COMSTAT& comstat) {
    const PortStatus status = port_.Status();
    errors = status.hung_up ? CE_IOE : 0;
    comstat.cbInQue = status.in_queue;
    comstat.cbOutQue = status.out_queue;
}

}  // namespace tideload
