#include <algorithm>
#include <span>

#include "wizard/form1.h"
#include "wizard/port_texts.h"

namespace tideload {

namespace {

constexpr std::uint16_t IdentityRequestParameter = 16;
constexpr int TicksPerAutoPort = 4;

}  // namespace

void TForm1::EnumeratePresentPorts() {
    portScan_.Request(PortScanKind::Present);
}

void TForm1::EnumerateAvailablePorts() {
    portScan_.Request(PortScanKind::Available);
}

void TForm1::PortsListed(const PortList& list) {
    if (list.presentCount >= 0) {
        PresentPortCount = list.presentCount;
        PresentPorts = list.present;
        presentNames_ = list.shownNames;
    }
    if (list.availabilityChecked) {
        AvailablePorts = list.available;
        AvailablePortCount = std::max(list.availableCount, 0);
        if (list.availableCount < 0) {
            ShowMessage("Error!");
        }
    }
    FillPortCombo();
    if (awaitingAvailablePorts_ && list.availabilityChecked && Stage == StageStarting) {
        BeginAutoDetection();
    }
}

std::string TForm1::ShownPortName(std::string_view port) const {
    for (int i = 0; i < PresentPortCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (PresentPorts[at].View() == port) {
            return presentNames_[at];
        }
    }
    return std::string(port);
}

void TForm1::FillPortCombo() {
    cbxBaudRate.SetItemIndex(0);
    cbxComPort.Clear();
    for (int i = 0; i < PresentPortCount; ++i) {
        cbxComPort.AddItem(presentNames_[static_cast<std::size_t>(i)]);
    }
    if (PresentPortCount > 0) {
        cbxComPort.SetItemIndex(0);
    } else {
        cbxComPort.AddItem("N/A");
        cbxComPort.SetText("N/A");
    }
}

void TForm1::RadioButtonConnectionModeAutoClick(TObject*) {
    EnumeratePresentPorts();
    if (RadioButtonConnectionModeAuto.Checked()) {
        PageControlDetectComPortMode.SetActivePage(&TabSheetAutoConnectComPort);
        StaticTextSerialPortNote1.SetCaption("Auto detect serial port and baud rate!");
        StaticTextSerialPortNote2.SetCaption(
            "Notice: It can happen that certain virtual com ports are not detected in the auto "
            "mode. When it were "
            "the case, switch to manual mode and select the serial port number in the drop down "
            "menu manually.");
    } else {
        PageControlDetectComPortMode.SetActivePage(&TabSheetManualDetectComPort);
        StaticTextSerialPortNote1.SetCaption("Select appropriate serial port and baud rate!");
        StaticTextSerialPortNote2.SetCaption(ManualPortNotice());
    }
}

std::string TForm1::ChosenPortName() const {
    const int item = cbxComPort.ItemIndex();
    if (item >= 0 && item < PresentPortCount) {
        return std::string(PresentPorts[static_cast<std::size_t>(item)].View());
    }
    return cbxComPort.Text();
}

void TForm1::ShowPortInCombo(const PortName& port) {
    for (int i = 0; i < PresentPortCount; ++i) {
        if (PresentPorts[static_cast<std::size_t>(i)] == port) {
            cbxComPort.SetItemIndex(i);
            return;
        }
    }
    cbxComPort.SetText(port.View());
}

// The box takes any text, also a port that the list does not hold; a text
// too long for a port name is refused and leaves the port's name alone.
void TForm1::cbxComPortChange(TObject*) {
    const std::string port = ChosenPortName();
    if (port.size() > MaxPortTextLength) {
        return;
    }
    if (!Comm->Connected()) {
        Comm->SetDeviceName(port);
    }
}

// A rate typed that no item offers does not reach the port: the status line
// says so at once, and Continue puts the box back to the rate in use.
void TForm1::cbxBaudRateChange(TObject*) {
    const int item = cbxBaudRate.ItemIndex();
    if (item < 0 || item >= static_cast<int>(BaudIndexTable.size())) {
        lblUpgradeStatus.SetCaption("Baud rate " + cbxBaudRate.Text() + " is not offered; " +
                                    std::to_string(BaudRateValue(Comm->BaudRate())) + " is used.");
        return;
    }
    lblUpgradeStatus.SetCaption("");
    try {
        Comm->SetBaudRate(BaudIndexTable[static_cast<std::size_t>(item)]);
    } catch (const Exception& error) {
        Application().HandleException(error);
    }
}

void TForm1::AutoDetectStep() {
    if (DeviceIdentified == 1) {
        return;
    }
    if (StageTicks == 0) {
        AutoPortIndex = 0;
        AutoBaudIndex = 0;
        OpenPortAt(BaudIndexTable[0], AvailablePorts[0]);
        return;
    }
    switch (StageTicks % TicksPerAutoPort) {
        case 1:
            engine_.RequestDeviceInformation(IdentityRequestParameter);
            AutoBaudIndex = std::max(0, AutoBaudIndex - 1);
            break;
        case 0:
            SelectBaudIndex(AutoBaudIndex);
            EditAutoDetectBaudRate.SetText(cbxBaudRate.Text());
            if (AutoBaudIndex == 0) {
                ++AutoPortIndex;
                if (AutoPortIndex >= AvailablePortCount) {
                    AutoPortIndex = 0;
                }
                OpenPortNumber(AvailablePorts[static_cast<std::size_t>(AutoPortIndex)]);
                EditAutoDetectComPort.SetText(cbxComPort.Text());
            }
            engine_.RequestDeviceInformation(IdentityRequestParameter);
            break;
        default:
            break;
    }
}

void TForm1::OpenPortAt(TBaudRate rate, const PortName& port) {
    if (Comm->Connected()) {
        return;
    }
    Comm->SetBaudRate(rate);
    Comm->SetDeviceName(std::string(port.View()));
    OpenComm(false);
}

void TForm1::OpenPortNumber(const PortName& port) {
    Comm->Close();
    if (Comm->Connected()) {
        return;
    }
    ShowPortInCombo(port);
    Comm->SetDeviceName(std::string(port.View()));
    OpenComm(false);
}

void TForm1::ShowBaudRateInUse() {
    const auto in_use = std::find(BaudIndexTable.begin(), BaudIndexTable.end(), Comm->BaudRate());
    if (in_use != BaudIndexTable.end()) {
        cbxBaudRate.SetItemIndex(static_cast<int>(in_use - BaudIndexTable.begin()));
    } else {
        cbxBaudRate.SetText(std::to_string(BaudRateValue(Comm->BaudRate())));
    }
}

void TForm1::SelectBaudIndex(int index) {
    cbxBaudRate.SetItemIndex(index);
    if (index < 0 || index >= static_cast<int>(BaudIndexTable.size())) {
        return;
    }
    try {
        Comm->SetBaudRate(BaudIndexTable[static_cast<std::size_t>(index)]);
    } catch (const Exception& error) {
        Application().HandleException(error);
    }
}

}  // namespace tideload
