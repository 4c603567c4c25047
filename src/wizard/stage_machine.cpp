#include <cstdio>

#include "wizard/device_text.h"
#include "wizard/form1.h"
#include "wizard/port_texts.h"

namespace tideload {

namespace {

constexpr int ManualTickLimit = 20;
constexpr int InfoTickLimit = 20;
constexpr int TicksPerAutoPort = 4;
constexpr int InfoReadyDelayTicks = 5;
constexpr int InfoRetryPeriod = 5;
constexpr std::uint16_t IdentityRequestParameter = 16;

}  // namespace

void TForm1::Timer1Timer(TObject*) {
    const TLocalDateTime now = Application().Host().Now();
    char clock[48];
    std::snprintf(clock, sizeof clock, "%04d/%02d/%02d %02d:%02d:%02d", now.Year, now.Month,
                  now.Day, now.Hour, now.Minute, now.Second);
    StatusBar1.SetPanelText(1, clock);

    if (PortRefreshPending == 1) {
        ++refreshDelay_;
        if (refreshDelay_ >= 2) {
            PortRefreshPending = 0;
            refreshDelay_ = 0;
            // The port box lists what is present; whether a port is free
            // matters only to automatic detection, which tries them itself.
            EnumeratePresentPorts();
        }
    }
    if (ConnectionActive == 1) {
        ConnectionStep();
    }
    ++StageTicks;
}

void TForm1::TimerUpgradeTimer(TObject*) {
    // A write that found the line gone is told from here (SendText).
    if (Comm->LineLost()) {
        LoseLine();
    }
    if ((Stage != StageTransfer && Stage != StageProgramming) || UpgradeFinished != 0) {
        return;
    }
    engine_.AnimateUpgradeMessages(0);
    engine_.RepeatUnansweredCommand();
    if (Stage == StageIdle) {
        return;  // a repeat that could not be sent ended the run
    }
    // While the device writes its flash no block moves: the stall watch
    // waits, and the programming has a limit and words of its own.
    if (engine_.DeviceProgramming()) {
        lastBlockNumber_ = BlockNumber;
        stallCounter_ = 0;
        if (engine_.ProgrammingTicks() > ProgrammingLimitTicks) {
            ResetUpgradeState();
            ShowError(ProgrammingTimeOutMessage, "Warning");
            AbortUpgrade();
        }
        return;
    }
    if (BlockNumber != lastBlockNumber_) {
        lastBlockNumber_ = BlockNumber;
        stallCounter_ = 0;
    }
    if (stallCounter_ > StallLimitTicks) {
        stallCounter_ = 0;
        ResetUpgradeState();
        ShowError(CableMessage, "Error");
        AbortUpgrade();
    }
    ++stallCounter_;
}

void TForm1::ConnectionStep() {
    switch (Stage) {
        case StageIdle:
            if (StageTicks == 0) {
                lblUpgradeStatus.SetCaption("");
            }
            if (DeviceIdentified == 1) {
                EndConnection();
            }
            break;
        case StageConnecting:
            ConnectingStep();
            break;
        case StageReadInfo:
            if (StageTicks == 0) {
                lblUpgradeStatus.SetCaption("Check Bin File ... ");
                SetProgress(0);
            }
            VersionPageStep();
            break;
        case StageVerifyInfo:
            VersionPageStep();
            break;
        case StageTransfer:
        case StageProgramming:
            if (UpgradeFinished != 0) {
                engine_.ConfirmationStep();
            }
            break;
        default:
            break;
    }
}

void TForm1::ConnectingStep() {
    if (DeviceIdentified == 1) {
        if (StageTicks - IdentifiedTick >= 1) {
            IdentifiedTick = 0;
            lblUpgradeStatus.SetCaption("Collecting device information. Please wait...");
            AdvancePage();
        }
        return;
    }
    if (RadioButtonConnectionModeAuto.Checked()) {
        AutoConnectingStep();
    } else {
        ManualConnectingStep();
    }
}

void TForm1::AutoConnectingStep() {
    if (AvailablePortCount < 1) {
        ResetUpgradeState();
        ShowError("All serial ports are occupied or no existing!     ", "Error");
        if (OpenPort.Down()) {
            OpenPortClick(&OpenPort);
        }
        return;
    }
    if (StageTicks == 0) {
        ConnectTickLimit =
            AvailablePortCount > 5 ? TicksPerAutoPort * AvailablePortCount + 3 : ManualTickLimit;
        lblUpgradeStatus.SetCaption("Serial Port Detecting...");
    }
    if (StageTicks > ConnectTickLimit) {
        ResetUpgradeState();
        ShowError("Serial port detecting failed.", "Warning");
        if (OpenPort.Down()) {
            OpenPortClick(&OpenPort);
        }
        return;
    }
    AutoDetectStep();
    SetProgress(StageTicks * 100 / ConnectTickLimit);
}

void TForm1::ManualConnectingStep() {
    if (StageTicks == 0) {
        ConnectTickLimit = ManualTickLimit;
        lblUpgradeStatus.SetCaption("Serial Port Connection...");
        if (!Comm->Connected()) {
            const int item = cbxBaudRate.ItemIndex();
            if (item >= 0 && item < static_cast<int>(BaudIndexTable.size())) {
                Comm->SetBaudRate(BaudIndexTable[static_cast<std::size_t>(item)]);
            } else {
                ShowBaudRateInUse();
            }
            const std::string port = ChosenPortName();
            RecordPort(port);
            if (const std::string problem = TypedPortError(port); !problem.empty()) {
                ResetUpgradeState();
                ShowError(problem, "Warning");
                EndConnection();
                return;
            }
            if (port.size() <= MaxPortTextLength) {
                Comm->SetDeviceName(port);
                OpenComm(true);
            }
        }
        if (!Comm->Connected()) {
            ResetUpgradeState();
            ShowError("Serial port open error! Please check!     ", "Warning");
            EndConnection();
            return;
        }
    }
    if (StageTicks > ManualTickLimit) {
        ResetUpgradeState();
        ShowError("Serial port connection time out!", "Error");
        EndConnection();
        return;
    }
    ManualConnectStep();
    SetProgress(StageTicks * 100 / ConnectTickLimit);
}

void TForm1::VersionPageStep() {
    if (InfoReadyTicks >= InfoReadyDelayTicks) {
        return;
    }
    if (StageTicks > InfoTickLimit) {
        ResetUpgradeState();
        ShowError("Device information getting time out!     ", "Error");
        AbortUpgrade();
        return;
    }
    if (DeviceInfoReady == 1) {
        ++InfoReadyTicks;
        if (InfoReadyTicks == InfoReadyDelayTicks) {
            FillVersionPage();
            return;
        }
    }
    if (DeviceInfoReady == 0) {
        DeviceInfoRetryStep();
    }
    SetProgress(StageTicks * 5);
}

void TForm1::FillVersionPage() {
    if (UpgradePlan == 4) {
        UpgradePart = 1;
        lbl2ndAISUpgradeStatus.SetVisible(true);
    }
    const std::string current = DeviceText(CurrentVersion);
    const std::string next = DeviceText(NewVersion);
    LabelFrmVerOriginal1.SetCaption(current);
    LabelFrmVerOriginal3.SetCaption(current);
    LabelFrmVerNew1.SetCaption(next);
    LabelFrmVerNew3.SetCaption(next);
    for (TControl* control :
         {static_cast<TControl*>(&LabelFrmVerOriginal1),
          static_cast<TControl*>(&LabelFrmVerOriginal3), static_cast<TControl*>(&LabelFrmVerNew1),
          static_cast<TControl*>(&LabelFrmVerNew3),
          static_cast<TControl*>(&LabelFrmVerWantToContinue),
          static_cast<TControl*>(&SpeedButtonFrmVerWantToContinueYes),
          static_cast<TControl*>(&SpeedButtonFrmVerWantToContinueNo)}) {
        control->SetVisible(true);
    }
    lblUpgradeStatus.SetCaption("Check Bin File ... OK");
    SetProgress(100);
}

void TForm1::ManualConnectStep() {
    if (DeviceIdentified == 1) {
        return;
    }
    const int phase = StageTicks % 4;
    if (phase == 1 || phase == 2) {
        engine_.RequestDeviceInformation(IdentityRequestParameter);
    }
}

void TForm1::DeviceInfoRetryStep() {
    if ((Stage == StageReadInfo || Stage == StageVerifyInfo) && StageTicks % InfoRetryPeriod == 0) {
        engine_.RequestDeviceInformation(IdentityRequestParameter);
    }
}

void TForm1::AdvancePage() {
    switch (Stage) {
        case StageIdle:
            PageControlFirmwareUpgradeStage.SetActivePage(&TabSheetConnectDevice);
            StageTicks = 0;
            break;
        case StageStarting:
            Stage = StageConnecting;
            break;
        case StageConnecting:
            SetProgress(0);
            PageControlFirmwareUpgradeStage.SetActivePage(&TabSheetFirmwareVersion);
            Stage = StageReadInfo;
            StageTicks = 0;
            break;
        case StageReadInfo:
        case StageVerifyInfo:
            SetProgress(0);
            PageControlFirmwareUpgradeStage.SetActivePage(&TabSheetFirmwareUpgrade);
            StageTicks = 0;
            break;
        default:
            break;
    }
}

void TForm1::OpenPortClick(TObject*) {
    lblUpgradeStatus.SetCaption("");
    bool start = false;
    if (OpenPort.Tag() == 0) {
        if (Comm->Connected()) {
            OpenPort.SetDown(false);
        } else {
            OpenPort.SetTag(1);
            start = true;
        }
    } else {
        OpenPort.SetTag(0);
        OpenPort.SetDown(false);
        if (Comm->Connected()) {
            Comm->Close();
        }
    }
    ResetUpgradeState();

    if (start) {
        engine_.BeginRun();
        lines_.Clear();
        Stage = StageStarting;
        if (RadioButtonConnectionModeAuto.Checked()) {
            // Which ports are free is known only by opening them, seconds a
            // port for some: they are tried on the scan's thread, and the run
            // goes on when the list comes (PortsListed). Discontinue, Cancel
            // or a reset meanwhile end the wait.
            awaitingAvailablePorts_ = true;
            EnumerateAvailablePorts();
            OpenPort.SetCaption("Discontinue");
            ShowConnectionState(1, TextConnecting);
            SetModeControlsEnabled(false);
            lbl2ndAISUpgradeStatus.SetCaption("");
            return;
        }
        BeginConnection();
        return;
    }
    OpenPort.SetCaption("Continue");
    ShowConnectionState(0, TextDisconnect);
    SetModeControlsEnabled(true);
    lbl2ndAISUpgradeStatus.SetCaption("");
}

void TForm1::BeginAutoDetection() {
    awaitingAvailablePorts_ = false;
    // The ticks that passed while the ports were tried do not count.
    StageTicks = 0;
    cbxComPort.SetItemIndex(0);
    if (AvailablePortCount > 0) {
        const int items = static_cast<int>(cbxComPort.Items().size());
        for (int i = 0; i < PresentPortCount && i < items; ++i) {
            cbxComPort.SetItemIndex(i);
            if (PresentPorts[static_cast<std::size_t>(i)] == AvailablePorts[0]) {
                EditAutoDetectComPort.SetText(cbxComPort.Text());
                break;
            }
        }
        cbxBaudRate.SetItemIndex(0);
        EditAutoDetectBaudRate.SetText(cbxBaudRate.Text());
    } else {
        EditAutoDetectComPort.SetText("N/A");
        EditAutoDetectBaudRate.SetText("N/A");
    }
    BeginConnection();
}

void TForm1::BeginConnection() {
    AdvancePage();
    ConnectionStep();
    if (Stage == StageIdle) {
        return;
    }
    ++StageTicks;
    ConnectionActive = 1;
    TimerConnection.SetEnabled(true);
    OpenPort.SetCaption("Discontinue");
    ShowConnectionState(1, TextConnecting);
    SetModeControlsEnabled(false);
    lbl2ndAISUpgradeStatus.SetCaption("");
}

void TForm1::SetModeControlsEnabled(bool enabled) {
    RadioButtonConnectionModeManual.SetEnabled(enabled);
    RadioButtonConnectionModeAuto.SetEnabled(enabled);
    cbxComPort.SetEnabled(enabled);
    cbxBaudRate.SetEnabled(enabled);
}

void TForm1::EndConnection() {
    if (OpenPort.Down()) {
        OpenPortClick(&OpenPort);
    }
    lblUpgradeStatus.SetCaption("");
    OpenPort.SetTag(0);
    OpenPort.SetCaption("Continue");
    DeviceIdentified = 0;
    RadioButtonConnectionModeManual.SetEnabled(true);
    RadioButtonConnectionModeAuto.SetEnabled(true);
    Stage = StageIdle;
}

void TForm1::AbortUpgrade() {
    ConnectionActive = 0;
    TimerConnection.SetEnabled(false);
    Stage = StageIdle;
    EndConnection();
    ResetWizardPages();
    SetProgress(0);
}

bool TForm1::OpenComm(bool report) {
    // Each port tried stands alone: automatic detection goes on to the next.
    Record().portFailure = {};
    try {
        Comm->Open();
    } catch (const Exception& error) {
        Comm->Close();
        if (report) {
            Application().HandleException(error);
        }
    }
    RecordPort(Comm->DeviceName());
    RecordPortFailure();
    return Comm->Connected();
}

// What the system said when the port failed, for the record.
void TForm1::RecordPortFailure() {
    const PortError error = Comm->LastPortError();
    if (error.Failed()) {
        Record().portFailure = {error.call, error.path, error.code, error.text};
    }
}

// The record names the port last tried; automatic detection tries many, and
// the run goes on with the one that answered.
void TForm1::RecordPort(const std::string& port) {
    UpgradeRecord& record = Record();
    if (record.port == port) {
        return;
    }
    record.port = port;
    record.portFriendlyName = ShownPortName(port);
}

}  // namespace tideload
