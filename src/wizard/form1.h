#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/engine_host.h"
#include "engine/upgrade_engine.h"
#include "engine/wizard_state.h"
#include "serial/comm.h"
#include "vcl/forms.h"
#include "vcl/image.h"
#include "vcl/page_control.h"
#include "vcl/timer.h"
#include "wizard/firmware_folder.h"
#include "wizard/folder_host.h"
#include "wizard/port_discovery.h"
#include "wizard/port_scan.h"
#include "wizard/support_log.h"

namespace tideload {

// The editions built from one source.
inline constexpr std::uint8_t EditionFirmware = 0;
inline constexpr std::uint8_t EditionBootloader = 1;

// The wizard's main window: every control of the four pages, the wizard
// state shared with the upgrade engine, the stage machine and its timers,
// the line reception and the port handling. Everything runs in the window's
// thread; the port's events are handed over to it.
class TForm1 : public TForm, public WizardState, public EngineHost {
  public:
    TForm1(TApplication& application, std::uint8_t edition, PortDiscovery& discovery);
    ~TForm1() override;

    // ----- controls: title panel
    TPanel PanelTitle{"PanelTitle", this};
    TImage ImageLogo{"ImageLogo", &PanelTitle};
    TStaticText StaticTextTitle{"StaticTextTitle", &PanelTitle};
    TLabel LabelVersion{"LabelVersion", &PanelTitle};
    TLabel LabelZelkorWeb{"LabelZelkorWeb", &PanelTitle};

    // ----- controls: the page panel
    TPanel Panel1{"Panel1", this};
    TImage Image2{"Image2", &Panel1};
    TShape Shape1{"Shape1", &Panel1};
    TPageControl PageControlFirmwareUpgradeStage{"PageControlFirmwareUpgradeStage", &Panel1};

    TTabSheet TabSheetStart{"TabSheetStart", PageControlFirmwareUpgradeStage};
    TImage ImageStartTitle{"ImageStartTitle", &TabSheetStart};
    TStaticText StaticTextStartTitle{"StaticTextStartTitle", &TabSheetStart};
    TShape ShapeStartDescription1{"ShapeStartDescription1", &TabSheetStart};
    TShape ShapeStartDescription2{"ShapeStartDescription2", &TabSheetStart};
    TShape ShapeStartDescription3{"ShapeStartDescription3", &TabSheetStart};
    TStaticText StaticTextStartDescription1{"StaticTextStartDescription1", &TabSheetStart};
    TStaticText StaticTextStartDescription2{"StaticTextStartDescription2", &TabSheetStart};
    TStaticText StaticTextStartDescription3{"StaticTextStartDescription3", &TabSheetStart};
    TBevel BevelStart{"BevelStart", &TabSheetStart};
    TSpeedButton SpeedButtonStart{"SpeedButtonStart", &BevelStart};
    TBevel BevelExit1{"BevelExit1", &TabSheetStart};
    TSpeedButton SpeedButtonExit1{"SpeedButtonExit1", &BevelExit1};
    // Shown after a run that failed: what support needs, in one file.
    TBevel BevelSaveLog{"BevelSaveLog", &TabSheetStart};
    TSpeedButton SpeedButtonSaveLog{"SpeedButtonSaveLog", &BevelSaveLog};
    // The firmware folder in use and what its package holds, told before
    // anything is connected; the button (shown when the window offers a
    // chooser) opens the system's folder chooser.
    TStaticText StaticTextFirmwarePackage{"StaticTextFirmwarePackage", &TabSheetStart};
    TBevel BevelFirmwareFolder{"BevelFirmwareFolder", &TabSheetStart};
    TSpeedButton SpeedButtonFirmwareFolder{"SpeedButtonFirmwareFolder", &BevelFirmwareFolder};

    TTabSheet TabSheetConnectDevice{"TabSheetConnectDevice", PageControlFirmwareUpgradeStage};
    TImage ImageConnectDevice{"ImageConnectDevice", &TabSheetConnectDevice};
    TLabel LabelConnectDeviceTitle{"LabelConnectDeviceTitle", &TabSheetConnectDevice};
    TShape Shape2{"Shape2", &TabSheetConnectDevice};
    TRadioButton RadioButtonConnectionModeManual{"RadioButtonConnectionModeManual",
                                                 &TabSheetConnectDevice};
    TRadioButton RadioButtonConnectionModeAuto{"RadioButtonConnectionModeAuto",
                                               &TabSheetConnectDevice};
    TPanel Panel3{"Panel3", &TabSheetConnectDevice};
    TPageControl PageControlDetectComPortMode{"PageControlDetectComPortMode", &Panel3};
    TTabSheet TabSheetAutoConnectComPort{"TabSheetAutoConnectComPort",
                                         PageControlDetectComPortMode};
    TLabel LabelAutoComPort{"LabelAutoComPort", &TabSheetAutoConnectComPort};
    TLabel LabelAutoBaudRate{"LabelAutoBaudRate", &TabSheetAutoConnectComPort};
    TEdit EditAutoDetectComPort{"EditAutoDetectComPort", &TabSheetAutoConnectComPort};
    TEdit EditAutoDetectBaudRate{"EditAutoDetectBaudRate", &TabSheetAutoConnectComPort};
    TTabSheet TabSheetManualDetectComPort{"TabSheetManualDetectComPort",
                                          PageControlDetectComPortMode};
    TLabel lblSerialPort{"lblSerialPort", &TabSheetManualDetectComPort};
    TLabel lblBaudRate{"lblBaudRate", &TabSheetManualDetectComPort};
    TComboBox cbxComPort{"cbxComPort", &TabSheetManualDetectComPort};
    TComboBox cbxBaudRate{"cbxBaudRate", &TabSheetManualDetectComPort};
    TImage ImageConnectToDevice{"ImageConnectToDevice", &TabSheetConnectDevice};
    TImage ImageConnectTwoWay{"ImageConnectTwoWay", &TabSheetConnectDevice};
    TLabel LabelConnectionStatus{"LabelConnectionStatus", &TabSheetConnectDevice};
    TStaticText StaticTextSerialPortNote1{"StaticTextSerialPortNote1", &TabSheetConnectDevice};
    TStaticText StaticTextSerialPortNote2{"StaticTextSerialPortNote2", &TabSheetConnectDevice};
    TBevel BevelOpenPort{"BevelOpenPort", &TabSheetConnectDevice};
    TSpeedButton OpenPort{"OpenPort", &BevelOpenPort};
    TBevel BevelCancel{"BevelCancel", &TabSheetConnectDevice};
    TSpeedButton SpeedButtonCancel{"SpeedButtonCancel", &BevelCancel};

    TTabSheet TabSheetFirmwareVersion{"TabSheetFirmwareVersion", PageControlFirmwareUpgradeStage};
    TImage ImageFrmVer{"ImageFrmVer", &TabSheetFirmwareVersion};
    TLabel LabelFrmVerTitle{"LabelFrmVerTitle", &TabSheetFirmwareVersion};
    TShape ShapeFrmVerOriginal{"ShapeFrmVerOriginal", &TabSheetFirmwareVersion};
    TLabel LabelFrmVerOriginal{"LabelFrmVerOriginal", &TabSheetFirmwareVersion};
    TLabel LabelFrmVerOriginal1{"LabelFrmVerOriginal1", &TabSheetFirmwareVersion};
    TShape ShapeFrmVerNew{"ShapeFrmVerNew", &TabSheetFirmwareVersion};
    TLabel LabelFrmVerNew{"LabelFrmVerNew", &TabSheetFirmwareVersion};
    TLabel LabelFrmVerNew1{"LabelFrmVerNew1", &TabSheetFirmwareVersion};
    TImage ImageFrmVerOriginal{"ImageFrmVerOriginal", &TabSheetFirmwareVersion};
    TImage ImageFrmVerTo{"ImageFrmVerTo", &TabSheetFirmwareVersion};
    TImage ImageFrmVerNew{"ImageFrmVerNew", &TabSheetFirmwareVersion};
    TLabel LabelFrmVerOriginal2{"LabelFrmVerOriginal2", &TabSheetFirmwareVersion};
    TLabel LabelFrmVerNew2{"LabelFrmVerNew2", &TabSheetFirmwareVersion};
    TLabel LabelFrmVerOriginal3{"LabelFrmVerOriginal3", &TabSheetFirmwareVersion};
    TLabel LabelFrmVerNew3{"LabelFrmVerNew3", &TabSheetFirmwareVersion};
    TLabel LabelFrmVerWantToContinue{"LabelFrmVerWantToContinue", &TabSheetFirmwareVersion};
    TSpeedButton SpeedButtonFrmVerWantToContinueYes{"SpeedButtonFrmVerWantToContinueYes",
                                                    &TabSheetFirmwareVersion};
    TSpeedButton SpeedButtonFrmVerWantToContinueNo{"SpeedButtonFrmVerWantToContinueNo",
                                                   &TabSheetFirmwareVersion};

    TTabSheet TabSheetFirmwareUpgrade{"TabSheetFirmwareUpgrade", PageControlFirmwareUpgradeStage};
    TImage ImageFrmUpg{"ImageFrmUpg", &TabSheetFirmwareUpgrade};
    TLabel LabelFrmUpgTitle{"LabelFrmUpgTitle", &TabSheetFirmwareUpgrade};
    TShape ShapeFrmUpgSerialNumber{"ShapeFrmUpgSerialNumber", &TabSheetFirmwareUpgrade};
    TLabel LabelFrmUpgSerialNumber{"LabelFrmUpgSerialNumber", &TabSheetFirmwareUpgrade};
    TLabel LabelFrmUpgSerialNumber1{"LabelFrmUpgSerialNumber1", &TabSheetFirmwareUpgrade};
    TStaticText StaticTextFrmUpgMessage1{"StaticTextFrmUpgMessage1", &TabSheetFirmwareUpgrade};
    TStaticText StaticTextFrmUpgMessage2{"StaticTextFrmUpgMessage2", &TabSheetFirmwareUpgrade};
    TBevel BevelFrmUpgFinish{"BevelFrmUpgFinish", &TabSheetFirmwareUpgrade};
    TSpeedButton SpeedButtonFrmUpgFinish{"SpeedButtonFrmUpgFinish", &BevelFrmUpgFinish};
    TBevel BevelExit{"BevelExit", &TabSheetFirmwareUpgrade};
    TSpeedButton SpeedButtonExit{"SpeedButtonExit", &BevelExit};

    TLabel lblUpgradeStatus{"lblUpgradeStatus", &Panel1};
    TLabel lbl2ndAISUpgradeStatus{"lbl2ndAISUpgradeStatus", &Panel1};
    TBevel Bevel1{"Bevel1", &Panel1};
    TLabel LabelDebugFrmUpg{"LabelDebugFrmUpg", &Panel1};
    TProgressBar ProgressBar2{"ProgressBar2", &Panel1};
    TLabel LabelProgressPersent{"LabelProgressPersent", &Panel1};

    // ----- controls: the log panel below the visible part of the window
    TPanel PanelView{"PanelView", this};
    TPanel Panel2{"Panel2", &PanelView};
    TMemo MemoTX{"MemoTX", &PanelView};
    TMemo MemoRX{"MemoRX", &PanelView};

    TStatusBar StatusBar1{"StatusBar1", this};

    // ----- non-visual members
    TTimer Timer1;
    TTimer TimerUpgrade;
    TTimer TimerConnection;
    TImageList ImageListConnectToDevice{120, 32, 6, clWhite};
    TImageList ImageListConnectTwoWay{32, 32, 8, clWhite};
    TImageList ImageList_Company{150, 41, 1, 16743805};

    // ----- the sixteen event handlers
    void FormClose(TObject* sender, TCloseAction& action);
    void SpeedButtonStartClick(TObject* sender);
    void SpeedButtonExitClick(TObject* sender);
    void StaticTextStartTitleDblClick(TObject* sender);
    void RadioButtonConnectionModeAutoClick(TObject* sender);
    void cbxComPortChange(TObject* sender);
    void cbxBaudRateChange(TObject* sender);
    void OpenPortClick(TObject* sender);
    void SpeedButtonCancelClick(TObject* sender);
    void SpeedButtonFrmVerWantToContinueYesClick(TObject* sender);
    void SpeedButtonFrmVerWantToContinueNoClick(TObject* sender);
    void SpeedButtonFrmUpgFinishClick(TObject* sender);
    void ImageLogoClick(TObject* sender);
    void Timer1Timer(TObject* sender);
    void TimerUpgradeTimer(TObject* sender);
    void TimerConnectionTimer(TObject* sender);
    // "Save log..." (the start page's button, the log panel's context menu):
    // the record of the last run and its line traffic, as one text file
    // where the user chooses.
    void SaveLogClick(TObject* sender);
    // "Firmware folder...": the chooser, then as FirmwareFolderChosen.
    void SpeedButtonFirmwareFolderClick(TObject* sender);

    // ----- window operations used across the wizard and by the engine
    void ShowEditionTitles();
    void CreateSerialPort();
    void ResetWizardPages();
    void ResetUpgradeState() override;
    void SetProgress(int percent) override;
    void AdvancePage() override;
    void AbortUpgrade() override;
    void EndConnection();
    void ConnectionStep();
    void ManualConnectStep();
    void DeviceInfoRetryStep();

    void ShowConnectionState(int frame, const std::string& text);
    void DrawImageFrame(int frame, TImage& image, const TImageList& list);
    void AnimateConnecting();

    // ----- the firmware folder (firmware_folder_handlers.cpp)
    // The window's chooser and remembered folder; null: neither is offered.
    void SetFolderHost(FolderHost* host);
    // Looks for the package in `named` (a folder argument; empty: none),
    // then in the remembered folder, then in the program's, takes the folder
    // as ProgramFolder and tells on the start page what it holds.
    void FindFirmwarePackage(std::string_view named);
    // A folder may be chosen: the start page shows and no run is on.
    bool AcceptsFirmwareFolder() const;
    // A folder chosen in the chooser or dropped on the window: checked and
    // taken, and remembered when its package is usable. False when refused
    // (a run is on).
    bool FirmwareFolderChosen(std::string_view folder);
    const FirmwareFolderChoice& FirmwareFolderInUse() const { return firmware_; }

    // ----- line reception
    void CommRxChar(TObject* sender, std::uint32_t count);
    // The port reports the loss of the line.
    void CommError(TObject* sender, int errors);
    // The line is gone (an adapter pulled, the device switched off): once
    // the device has been found, the run ends at once with the words for a
    // lost line, rather than when the stall watch runs out.
    void LoseLine();
    void WatchIdentification(const char* line);
    bool SendText(const std::uint8_t* bytes, int length) override;

    // ----- port discovery and automatic detection
    // Ask the port scan, which runs on a thread of its own, for the present
    // ports, or for those that open for exclusive use too; the lists come
    // to PortsListed. Listing opens no port; only the start of automatic
    // detection asks for the ports to be tried.
    void EnumeratePresentPorts();
    void EnumerateAvailablePorts();
    // A scan's lists, on the window's thread.
    void PortsListed(const PortList& list);
    // A list asked for has not come yet.
    bool PortListPending() const { return portScan_.Busy(); }
    void FillPortCombo();
    // The port that cbxComPort names: the device behind a listed item, else
    // the text typed.
    std::string ChosenPortName() const;
    void ShowPortInCombo(const PortName& port);
    void ShowBaudRateInUse();
    void AutoDetectStep();
    void OpenPortAt(TBaudRate rate, const PortName& port);
    void OpenPortNumber(const PortName& port);
    void SelectBaudIndex(int index);
    // The system reports that serial devices came or went.
    void PortsChanged() { PortRefreshPending = 1; }
    // The system reports that the serial port `name` ("COM5") went; empty
    // when the report does not say which (a device interface went), and the
    // open port is then asked whether its device is still there. The run on
    // that port loses its line.
    void PortRemoved(std::string_view name);

    // ----- the rest of what the engine asks of the window
    void LogTx(std::string_view line) override;
    void ShowError(std::string_view text, std::string_view caption) override;
    void ShowMessage(std::string_view text) override;
    void Pause(int milliseconds) override;
    bool AutoModeSelected() const override;
    void SetUpgradeStatus(std::string_view text) override;
    void SetUpgradeStatusColour(Colour colour) override;
    void SetPartStatus(std::string_view text) override;
    void SetBlockCount(std::string_view text) override;
    void SetSerialNumber(std::string_view text) override;
    void SetUpgradeMessage(int index, std::string_view text) override;
    void SetUpgradeMessageColour(int index, Colour colour) override;
    void EnableFinish() override;

    // ----- a running transfer: the close question and the transfer guard
    static constexpr std::string_view TransferCloseCaption = "Upgrade running";
    // The question that closing asks while TransferRunning(): what runs, and
    // what closing would do to the transponder.
    std::string TransferCloseQuestion() const;
    // Begins the application's transfer guard when the transfer starts and
    // ends it when the transfer is over or the window goes; called on every
    // change of Stage and UpgradeFinished.
    void FollowTransfer();

    TComm& Port() const { return *Comm; }
    const UpgradeEngine& Engine() const { return engine_; }
    // The account of the current (or last) run, and its line traffic.
    const UpgradeRecord& Record() const { return engine_.Record(); }
    UpgradeRecord& Record() { return engine_.Record(); }
    const SupportLog& Lines() const { return lines_; }

    // ----- window state beyond the shared wizard state
    std::unique_ptr<TComm> Comm;
    std::uint8_t PortRefreshPending = 0;
    std::int32_t PresentPortCount = 0;
    std::array<PortName, MaxPorts> PresentPorts{};
    std::int32_t AvailablePortCount = 0;
    std::array<PortName, MaxPorts> AvailablePorts{};
    std::string RxLine;
    std::string TextConnecting;
    std::string TextConnected;
    std::string TextDisconnect;
    std::int32_t ConnectTickLimit = 0;
    std::int32_t AutoPortIndex = 0;
    std::int32_t AutoBaudIndex = 0;

    // The rates offered in cbxBaudRate: item i is entry i.
    static constexpr std::array<TBaudRate, 1> BaudIndexTable{TBaudRate::br115200};
    // Longest line handed to the consumers, without its CR LF.
    static constexpr std::size_t LineLimit = 82;
    // A line that grows past this without a line feed keeps only its start;
    // it is over-long and will be dropped either way.
    static constexpr std::size_t RxLineCapacity = 4096;
    static constexpr int StallLimitTicks = 500;
    // What the stall watch and a lost line tell the user.
    static constexpr std::string_view CableMessage =
        "Please check the RS-232 cableline is serviceable.";
    // TimerUpgrade ticks (three minutes) that the device may take to program
    // a part, from its end block until it reports the part programmed, and
    // from the kernel's end until it asks for the application.
    static constexpr int ProgrammingLimitTicks = 1800;
    static constexpr std::string_view ProgrammingTimeOutMessage =
        "The device did not report the end of programming.\n"
        "Do not switch it off: leave it powered for at least 5 minutes, then restart it and "
        "run the upgrade again.";
    static constexpr std::string_view ProgrammingLostMessage =
        "The line to the device was lost while it programmed its flash.\n"
        "Do not switch it off: leave it powered for at least 5 minutes, then restart it and "
        "run the upgrade again.";

  private:
    void BuildDesign();
    void BindEvents();
    void FillVersionPage();
    void ConnectingStep();
    void AutoConnectingStep();
    void ManualConnectingStep();
    void VersionPageStep();
    void SetModeControlsEnabled(bool enabled);
    // The run's start after the port page: the connection's first step and
    // its timer.
    void BeginConnection();
    // Automatic detection starts once the ports have been tried.
    void BeginAutoDetection();
    // What the port box shows for `port`: its listed name, else the name.
    std::string ShownPortName(std::string_view port) const;
    // Opens the port with the settings made; a refusal of the settings is
    // shown as the exception it is (when `report`) and leaves the port closed.
    bool OpenComm(bool report);
    void RecordPort(const std::string& port);
    void RecordPortFailure();
    // A lost line ends the run from the device's finding until its end.
    bool LineLossEndsRun() const;
    void OfferLine(const char* line);
    TLabel* UpgradeMessage(int index);
    void ShowFirmwareFolder(FirmwareFolderChoice choice);

    FolderHost* folderHost_ = nullptr;
    std::string programFirmwareFolder_;
    FirmwareFolderChoice firmware_;
    UpgradeEngine engine_;
    SupportLog lines_;
    std::string rxLineShown_;  // the received line in the memo's UTF-8
    int refreshDelay_ = 0;
    int stallCounter_ = 0;
    int lastBlockNumber_ = 0;
    bool connectingDownwards_ = false;
    bool transferGuarded_ = false;
    // The window closes (or is destroyed): the guard is not begun again.
    bool windowGone_ = false;
    std::array<std::string, MaxPorts> presentNames_{};
    // Continue was pressed in automatic mode; the run waits for the ports
    // to be tried.
    bool awaitingAvailablePorts_ = false;
    // Last, so that its thread ends before anything it hands lists to.
    PortScan portScan_;
};

// The one main window of the program.
extern TForm1* Form1;

}  // namespace tideload
