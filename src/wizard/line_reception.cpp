#include <algorithm>
#include <cstring>

#include "wizard/device_text.h"
#include "wizard/form1.h"

namespace tideload {

namespace {

constexpr std::size_t ReceiveBufferSize = 5000;
constexpr std::size_t LineBufferSize = 104;

}  // namespace

void TForm1::CommRxChar(TObject*, std::uint32_t count) {
    std::uint8_t buffer[ReceiveBufferSize];
    // The reported count may exceed the buffer; the rest is read in further
    // rounds of the same call, so nothing waits for the next event.
    std::uint32_t remaining = count;
    while (remaining > 0) {
        const auto wanted =
            static_cast<std::int32_t>(std::min<std::uint32_t>(remaining, ReceiveBufferSize));
        const std::int32_t got = Comm->Read(buffer, wanted);
        if (got < 1) {
            if (Comm->LineLost()) {
                LoseLine();
            }
            return;
        }
        remaining -= std::min(remaining, static_cast<std::uint32_t>(got));
        for (std::int32_t i = 0; i < got; ++i) {
            const std::uint8_t byte = buffer[i];
            if (byte == 0x00 || byte == '\r') {
                continue;
            }
            if (byte != '\n') {
                if (RxLine.size() < RxLineCapacity) {
                    RxLine.push_back(static_cast<char>(byte));
                }
                continue;
            }
            rxLineShown_.clear();
            AppendDeviceText(rxLineShown_, RxLine);
            MemoRX.AddLine(rxLineShown_);
            lines_.Add(SupportLog::Direction::Received, rxLineShown_,
                       Record().MillisecondsSinceStart());
            if (RxLine.size() > LineLimit) {
                RxLine.clear();
                continue;
            }
            char line[LineBufferSize];
            std::memcpy(line, RxLine.data(), RxLine.size());
            std::memcpy(line + RxLine.size(), "\r\n", 3);
            OfferLine(line);
            RxLine.clear();
        }
    }
}

void TForm1::CommError(TObject*, int errors) {
    if ((errors & CE_IOE) != 0) {
        LoseLine();
    }
}

bool TForm1::LineLossEndsRun() const {
    return Stage >= StageReadInfo && Stage <= StageProgramming && UpgradeFinished == 0;
}

void TForm1::LoseLine() {
    // Once the device has been found, waiting for the stall watch would only
    // delay the message; before that the connection's own time limits apply.
    if (!LineLossEndsRun()) {
        return;
    }
    // A device that writes its flash must not be switched off because the
    // line went; the cable is then the lesser worry.
    const bool programming = engine_.DeviceProgramming();
    RecordPortFailure();
    ResetUpgradeState();
    if (programming) {
        ShowError(ProgrammingLostMessage, "Warning");
    } else {
        ShowError(CableMessage, "Error");
    }
    AbortUpgrade();
    if (Comm->Connected()) {
        Comm->Close();
    }
}

void TForm1::OfferLine(const char* line) {
    engine_.ConsumeBootloaderVersion(line);
    if (!engine_.ConsumeDeviceLine(line)) {
        engine_.ConsumeSentence(line);
    }
    WatchIdentification(line);
}

void TForm1::WatchIdentification(const char* line) {
    if (Stage != StageConnecting || line == nullptr || DeviceIdentified != 0) {
        return;
    }
    if (std::strstr(line, "!AI") != nullptr || std::strstr(line, "$GP") != nullptr) {
        return;
    }
    if (std::strstr(line, "[END OF STATIC DATA]") != nullptr) {
        DeviceIdentified = 1;
        engine_.ResetCollector();
        SetProgress(100);
        IdentifiedTick = StageTicks;
    }
}

bool TForm1::SendText(const std::uint8_t* bytes, int length) {
    if (!Comm->Connected()) {
        ShowMessage("Please connect serial port first!");
        return false;
    }
    // A block or text cut short by the write time limit did not reach the device.
    if (Comm->Write(bytes, length) == length) {
        return true;
    }
    // A write that found the line gone ends the run at the next upgrade tick,
    // with the words for a lost line: told as a failed send, the engine would
    // end it with its own.
    return Comm->LineLost() && LineLossEndsRun();
}

void TForm1::PortRemoved(std::string_view name) {
    PortsChanged();
    if (!Comm->Connected()) {
        return;
    }
    if (name.empty()) {
        Comm->CheckLine();
    } else if (DevicePath(name) == DevicePath(Comm->DeviceName())) {
        Comm->DeviceRemoved();
    }
    if (Comm->LineLost()) {
        LoseLine();
    }
}

}  // namespace tideload
