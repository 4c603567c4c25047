#include "wizard/form1.h"

#include <cstdio>

#include "wizard/port_texts.h"

namespace tideload {

TForm1* Form1 = nullptr;

namespace {

constexpr TColor TitlePanelColour = 16743805;
constexpr TColor PagePanelColour = 14939645;

TFont ArialFont(int height, bool bold = false, bool italic = false, TColor color = clBlack) {
    return TFont{"Arial", height, bold, italic, color};
}

// The texts of the rates in the order of TBaudRate.
constexpr std::array<const char*, 15> BaudRateTexts{"110",   "300",   "600",    "1200",   "2400",
                                                    "4800",  "9600",  "14400",  "19200",  "38400",
                                                    "56000", "57600", "115200", "128000", "256000"};

void Heading(TControl& control, std::string_view caption, int height, bool italic = false) {
    control.SetCaption(caption);
    control.SetFont(ArialFont(height, true, italic));
}

void FlatButton(TSpeedButton& button, std::string_view caption, int height, bool italic = false) {
    button.SetCaption(caption);
    button.SetFont(ArialFont(height, true, italic));
    button.SetFlat(true);
}

void Bullet(TShape& shape, int left, int top) {
    shape.SetShape(TShapeType::Circle);
    shape.SetBrushColor(clNavy);
    shape.SetPenColor(clNavy);
    shape.SetBounds(left, top, 9, 9);
}

}  // namespace

TForm1::TForm1(TApplication& application, std::uint8_t edition, PortDiscovery& discovery)
    : TForm("Form1", application),
      engine_(*this, *this),
      portScan_(discovery, [this](const PortList& list) { PortsListed(list); }) {
    Form1 = this;
    BuildDesign();
    BindEvents();

    PortRefreshPending = 0;
    ImageLogo.SetTransparent(true, clWhite);
    TextConnecting = "Connecting...";
    TextConnected = "Connected...";
    TextDisconnect = "Disconnect...";
    RxLine.reserve(RxLineCapacity);
    rxLineShown_.reserve(2 * RxLineCapacity);
    CreateSerialPort();
    ResetWizardPages();
    ResetUpgradeState();
    programFirmwareFolder_ = ProgramFirmwareFolder(FolderOfPath(application.ExeName()));
    ProgramFolder = programFirmwareFolder_;
    BootloaderEdition = edition != 0 ? 1 : 0;
    engine_.Record().edition = BootloaderEdition != 0 ? "bootloader" : "firmware";
    application.OnBox = [this](std::string_view caption, std::string_view text) {
        engine_.Record().AddBox(caption, text);
    };
    OnRunChange = [this] { FollowTransfer(); };
    ShowEditionTitles();
    FindFirmwarePackage("");
    SetHeight(430);
    cbxBaudRate.Clear();
    for (TBaudRate rate : BaudIndexTable) {
        cbxBaudRate.AddItem(BaudRateTexts[static_cast<std::size_t>(rate)]);
    }
    cbxBaudRate.SetItemIndex(0);
    Timer1.SetInterval(1000);
    Timer1.SetEnabled(true);
    PortRefreshPending = 1;
    portScan_.Start();
}

TForm1::~TForm1() {
    windowGone_ = true;
    FollowTransfer();
    OnRunChange = nullptr;
    Application().OnBox = nullptr;
    if (Comm) {
        Comm->Close();
    }
    if (Form1 == this) {
        Form1 = nullptr;
    }
}

// The form as designed: places, texts, colours, fonts and start values.
void TForm1::BuildDesign() {
    // With the log panel shown the window still fits a screen 768 high.
    SetBounds(0, 0, 552, 680);
    SetColor(clSkyBlue);
    SetFont(ArialFont(13));

    PanelTitle.SetBounds(0, 0, 552, 50);
    PanelTitle.SetColor(TitlePanelColour);
    ImageLogo.SetBounds(4, 6, 125, 41);
    ImageLogo.SetStretch(true);
    StaticTextTitle.SetBounds(140, 13, 300, 24);
    StaticTextTitle.SetFont(ArialFont(19, true, true, cl3DLight));
    LabelVersion.SetBounds(400, 1, 148, 13);
    LabelVersion.SetCaption("Ver 2.4.1 Build 2017.09.21");
    LabelVersion.SetFont(ArialFont(11, false, false, clNavy));
    LabelVersion.SetAlignment(TAlignment::RightJustify);
    LabelZelkorWeb.SetBounds(300, 35, 248, 14);
    LabelZelkorWeb.SetFont(ArialFont(13, false, false, clNavy));
    LabelZelkorWeb.SetAlignment(TAlignment::RightJustify);

    Panel1.SetBounds(0, 50, 552, 380);
    Panel1.SetColor(PagePanelColour);
    Image2.SetBounds(0, 0, 552, 380);
    Shape1.SetShape(TShapeType::RoundRect);
    Shape1.SetBounds(6, 4, 540, 300);
    PageControlFirmwareUpgradeStage.SetBounds(10, 8, 532, 292);

    StaticTextStartTitle.SetBounds(44, 8, 480, 24);
    ImageStartTitle.SetBounds(6, 4, 32, 32);
    Heading(StaticTextStartTitle, "", 19);
    Bullet(ShapeStartDescription1, 30, 66);
    Bullet(ShapeStartDescription2, 30, 96);
    Bullet(ShapeStartDescription3, 30, 126);
    StaticTextStartDescription1.SetBounds(46, 62, 470, 18);
    StaticTextStartDescription1.SetCaption("Please connect AIS device to PC by USB port.");
    StaticTextStartDescription2.SetBounds(46, 92, 470, 18);
    StaticTextStartDescription2.SetCaption("Please power on the AIS device.");
    StaticTextStartDescription3.SetBounds(46, 122, 470, 18);
    StaticTextStartDescription3.SetCaption(
        "Check the AIS has booted successfully when the power indicator lights.");
    BevelStart.SetBounds(190, 170, 149, 70);
    SpeedButtonStart.SetBounds(2, 2, 145, 66);
    FlatButton(SpeedButtonStart, "Start", 27, true);
    SpeedButtonStart.SetHint("Start the Firmware Upgrade");
    SpeedButtonStart.SetDefault(true);
    BevelExit1.SetBounds(430, 250, 90, 32);
    SpeedButtonExit1.SetBounds(2, 2, 86, 28);
    FlatButton(SpeedButtonExit1, "Exit", 16);
    SpeedButtonExit1.SetCancel(true);
    BevelSaveLog.SetBounds(300, 250, 120, 32);
    SpeedButtonSaveLog.SetBounds(2, 2, 116, 28);
    FlatButton(SpeedButtonSaveLog, "Save log...", 16);
    SpeedButtonSaveLog.SetHint("Save what happened in the last run, for support");
    StaticTextFirmwarePackage.SetBounds(46, 142, 474, 28);
    StaticTextFirmwarePackage.SetFont(ArialFont(11, false, false, clNavy));
    BevelFirmwareFolder.SetBounds(10, 250, 170, 32);
    BevelFirmwareFolder.SetVisible(false);
    SpeedButtonFirmwareFolder.SetBounds(2, 2, 166, 28);
    FlatButton(SpeedButtonFirmwareFolder, "Firmware folder...", 16);
    SpeedButtonFirmwareFolder.SetHint("Choose the folder that holds the firmware package (Bin)");

    ImageConnectDevice.SetBounds(6, 4, 32, 32);
    LabelConnectDeviceTitle.SetBounds(44, 8, 480, 24);
    Heading(LabelConnectDeviceTitle, "Serial Port and Baud Rate Setting", 21);
    Shape2.SetShape(TShapeType::RoundRect);
    Shape2.SetBounds(10, 40, 250, 150);
    RadioButtonConnectionModeManual.SetBounds(20, 46, 100, 20);
    Heading(RadioButtonConnectionModeManual, "Manual", 16);
    RadioButtonConnectionModeManual.SetChecked(true);
    RadioButtonConnectionModeAuto.SetBounds(140, 46, 100, 20);
    Heading(RadioButtonConnectionModeAuto, "Auto", 16);
    Panel3.SetBounds(16, 72, 238, 110);
    Panel3.SetColor(clWhite);
    PageControlDetectComPortMode.SetBounds(0, 0, 238, 110);
    TabSheetAutoConnectComPort.SetCaption("Auto");
    TabSheetManualDetectComPort.SetCaption("Manual");
    TabSheetAutoConnectComPort.SetTabVisible(false);
    TabSheetManualDetectComPort.SetTabVisible(false);
    for (TLabel* label : {&LabelAutoComPort, &lblSerialPort}) {
        label->SetCaption("Serial Port");
        label->SetFontColor(clMaroon);
        label->SetBounds(8, 14, 90, 18);
    }
    for (TLabel* label : {&LabelAutoBaudRate, &lblBaudRate}) {
        label->SetCaption("Baud Rate");
        label->SetFontColor(clMaroon);
        label->SetBounds(8, 54, 90, 18);
    }
    EditAutoDetectComPort.SetBounds(100, 10, 126, 22);
    EditAutoDetectComPort.SetReadOnly(true);
    EditAutoDetectBaudRate.SetBounds(100, 50, 126, 22);
    EditAutoDetectBaudRate.SetReadOnly(true);
    cbxComPort.SetBounds(100, 10, 126, 22);
    cbxComPort.SetMaxLength(MaxPortTextLength);
    cbxBaudRate.SetBounds(100, 50, 126, 22);
    cbxBaudRate.SetText("115200");
    PageControlDetectComPortMode.SetActivePage(&TabSheetManualDetectComPort);
    ImageConnectToDevice.SetBounds(300, 60, 120, 32);
    ImageConnectTwoWay.SetBounds(338, 60, 32, 32);
    LabelConnectionStatus.SetBounds(280, 100, 160, 18);
    LabelConnectionStatus.SetAlignment(TAlignment::Center);
    LabelConnectionStatus.SetColor(clWhite);
    LabelConnectionStatus.SetCaption("Disconnect");
    LabelConnectionStatus.SetEnabled(false);
    StaticTextSerialPortNote1.SetBounds(10, 196, 510, 24);
    StaticTextSerialPortNote1.SetFont(ArialFont(21, false, false, clNavy));
    StaticTextSerialPortNote1.SetCaption("Select appropriate serial port and baud rate!");
    StaticTextSerialPortNote2.SetBounds(10, 222, 390, 60);
    StaticTextSerialPortNote2.SetFont(ArialFont(13, false, false, clGray));
    StaticTextSerialPortNote2.SetCaption(ManualPortNotice());
    BevelOpenPort.SetBounds(300, 140, 110, 36);
    OpenPort.SetBounds(2, 2, 106, 32);
    FlatButton(OpenPort, "Continue", 16);
    OpenPort.SetGroupIndex(101);
    OpenPort.SetAllowAllUp(true);
    OpenPort.SetDefault(true);
    BevelCancel.SetBounds(420, 140, 100, 36);
    SpeedButtonCancel.SetBounds(2, 2, 96, 32);
    FlatButton(SpeedButtonCancel, "Cancel", 16);
    SpeedButtonCancel.SetCancel(true);

    ImageFrmVer.SetBounds(6, 4, 32, 32);
    LabelFrmVerTitle.SetBounds(44, 8, 480, 24);
    Heading(LabelFrmVerTitle, "Firmware Version Check", 21);
    Bullet(ShapeFrmVerOriginal, 20, 50);
    LabelFrmVerOriginal.SetBounds(36, 46, 220, 18);
    Heading(LabelFrmVerOriginal, "Original Firmware Version", 16, true);
    LabelFrmVerOriginal1.SetBounds(260, 46, 260, 18);
    LabelFrmVerOriginal1.SetFont(ArialFont(16, false, false, clBlue));
    Bullet(ShapeFrmVerNew, 20, 74);
    LabelFrmVerNew.SetBounds(36, 70, 220, 18);
    Heading(LabelFrmVerNew, "New Firmware Version", 16, true);
    LabelFrmVerNew1.SetBounds(260, 70, 260, 18);
    LabelFrmVerNew1.SetFont(ArialFont(16, false, false, clBlue));
    ImageFrmVerOriginal.SetBounds(90, 100, 48, 48);
    ImageFrmVerTo.SetBounds(242, 100, 48, 48);
    ImageFrmVerNew.SetBounds(394, 100, 48, 48);
    LabelFrmVerOriginal2.SetBounds(30, 152, 170, 18);
    LabelFrmVerOriginal2.SetCaption("Original :");
    LabelFrmVerOriginal2.SetFont(ArialFont(15, true, false, clNavy));
    LabelFrmVerOriginal2.SetAlignment(TAlignment::Center);
    LabelFrmVerNew2.SetBounds(332, 152, 170, 18);
    LabelFrmVerNew2.SetCaption("New :");
    LabelFrmVerNew2.SetFont(ArialFont(15, true, false, clNavy));
    LabelFrmVerNew2.SetAlignment(TAlignment::Center);
    LabelFrmVerOriginal3.SetBounds(30, 172, 170, 16);
    LabelFrmVerOriginal3.SetFont(ArialFont(13, false, false, clGreen));
    LabelFrmVerOriginal3.SetAlignment(TAlignment::Center);
    LabelFrmVerNew3.SetBounds(332, 172, 170, 16);
    LabelFrmVerNew3.SetFont(ArialFont(13, false, false, clGreen));
    LabelFrmVerNew3.SetAlignment(TAlignment::Center);
    LabelFrmVerWantToContinue.SetBounds(30, 210, 300, 24);
    LabelFrmVerWantToContinue.SetCaption("Do you want to continue?");
    LabelFrmVerWantToContinue.SetFont(ArialFont(21, true, false, clMaroon));
    SpeedButtonFrmVerWantToContinueYes.SetBounds(340, 206, 80, 30);
    FlatButton(SpeedButtonFrmVerWantToContinueYes, "Yes", 13);
    SpeedButtonFrmVerWantToContinueYes.SetFlat(false);
    SpeedButtonFrmVerWantToContinueYes.SetDefault(true);
    SpeedButtonFrmVerWantToContinueNo.SetBounds(430, 206, 80, 30);
    FlatButton(SpeedButtonFrmVerWantToContinueNo, "No", 13);
    SpeedButtonFrmVerWantToContinueNo.SetFlat(false);
    SpeedButtonFrmVerWantToContinueNo.SetCancel(true);

    ImageFrmUpg.SetBounds(6, 4, 32, 32);
    LabelFrmUpgTitle.SetBounds(44, 8, 480, 24);
    Heading(LabelFrmUpgTitle, "Firmware Upgrade", 21);
    Bullet(ShapeFrmUpgSerialNumber, 20, 50);
    LabelFrmUpgSerialNumber.SetBounds(36, 46, 160, 18);
    Heading(LabelFrmUpgSerialNumber, "Serial Number", 16, true);
    LabelFrmUpgSerialNumber1.SetBounds(200, 46, 320, 18);
    LabelFrmUpgSerialNumber1.SetFont(ArialFont(16, false, false, clBlue));
    StaticTextFrmUpgMessage1.SetBounds(10, 100, 510, 26);
    StaticTextFrmUpgMessage1.SetAlignment(TAlignment::Center);
    StaticTextFrmUpgMessage1.SetFont(ArialFont(21, true, false, clRed));
    StaticTextFrmUpgMessage1.SetCaption("Do not turn off or disconnect the device !");
    StaticTextFrmUpgMessage2.SetBounds(10, 140, 510, 26);
    StaticTextFrmUpgMessage2.SetAlignment(TAlignment::Center);
    StaticTextFrmUpgMessage2.SetFont(ArialFont(21, true, false, clNavy));
    StaticTextFrmUpgMessage2.SetCaption("Please restart your AIS device.");
    BevelFrmUpgFinish.SetBounds(330, 250, 90, 32);
    SpeedButtonFrmUpgFinish.SetBounds(2, 2, 86, 28);
    FlatButton(SpeedButtonFrmUpgFinish, "Finish", 16);
    SpeedButtonFrmUpgFinish.SetEnabled(false);
    SpeedButtonFrmUpgFinish.SetDefault(true);
    BevelExit.SetBounds(430, 250, 90, 32);
    SpeedButtonExit.SetBounds(2, 2, 86, 28);
    FlatButton(SpeedButtonExit, "Exit", 16);
    SpeedButtonExit.SetCancel(true);

    lblUpgradeStatus.SetBounds(10, 306, 532, 18);
    lblUpgradeStatus.SetFont(ArialFont(13, true));
    lblUpgradeStatus.SetAlignment(TAlignment::Center);
    lbl2ndAISUpgradeStatus.SetBounds(10, 324, 532, 18);
    lbl2ndAISUpgradeStatus.SetFont(ArialFont(13, true));
    lbl2ndAISUpgradeStatus.SetAlignment(TAlignment::Center);
    lbl2ndAISUpgradeStatus.SetVisible(false);
    Bevel1.SetBounds(10, 344, 532, 2);
    LabelDebugFrmUpg.SetBounds(420, 346, 120, 14);
    LabelDebugFrmUpg.SetCaption("BlockCount");
    LabelDebugFrmUpg.SetFontColor(clMaroon);
    LabelDebugFrmUpg.SetAlignment(TAlignment::RightJustify);
    ProgressBar2.SetBounds(10, 360, 480, 16);
    ProgressBar2.SetSmooth(true);
    ProgressBar2.SetRange(0, 100);
    ProgressBar2.SetStep(1);
    LabelProgressPersent.SetBounds(496, 360, 46, 16);
    LabelProgressPersent.SetCaption("0%");
    LabelProgressPersent.SetFont(ArialFont(13, true));

    PanelView.SetBounds(0, 430, 552, 227);
    Panel2.SetBounds(0, 0, 552, 20);
    MemoTX.SetBounds(0, 20, 279, 207);
    MemoTX.SetScrollBarVertical(true);
    MemoRX.SetBounds(279, 20, 273, 207);
    MemoRX.SetScrollBarVertical(true);
    for (TMemo* memo : {&MemoTX, &MemoRX}) {
        memo->PopupItems.push_back({"Save log...", [this] { SaveLogClick(this); }});
    }

    StatusBar1.SetBounds(0, 657, 552, 23);
    StatusBar1.SetVisible(false);
    StatusBar1.AddPanel(100, "Disconnect");
    StatusBar1.AddPanel(130, "");
    StatusBar1.AddPanel(190, "");
    StatusBar1.AddPanel(160, "");

    Timer1.SetEnabled(false);
    TimerUpgrade.SetInterval(100);
    TimerUpgrade.SetEnabled(true);
    TimerConnection.SetInterval(200);
    TimerConnection.SetEnabled(false);
}

void TForm1::BindEvents() {
    OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
    SpeedButtonStart.OnClick = [this](TObject* sender) { SpeedButtonStartClick(sender); };
    SpeedButtonExit1.OnClick = [this](TObject* sender) { SpeedButtonExitClick(sender); };
    SpeedButtonSaveLog.OnClick = [this](TObject* sender) { SaveLogClick(sender); };
    SpeedButtonFirmwareFolder.OnClick = [this](TObject* sender) {
        SpeedButtonFirmwareFolderClick(sender);
    };
    SpeedButtonExit.OnClick = [this](TObject* sender) { SpeedButtonExitClick(sender); };
    StaticTextStartTitle.OnDblClick = [this](TObject* sender) {
        StaticTextStartTitleDblClick(sender);
    };
    RadioButtonConnectionModeManual.OnClick = [this](TObject* sender) {
        RadioButtonConnectionModeAutoClick(sender);
    };
    RadioButtonConnectionModeAuto.OnClick = [this](TObject* sender) {
        RadioButtonConnectionModeAutoClick(sender);
    };
    cbxComPort.OnChange = [this](TObject* sender) { cbxComPortChange(sender); };
    cbxBaudRate.OnChange = [this](TObject* sender) { cbxBaudRateChange(sender); };
    OpenPort.OnClick = [this](TObject* sender) { OpenPortClick(sender); };
    SpeedButtonCancel.OnClick = [this](TObject* sender) { SpeedButtonCancelClick(sender); };
    SpeedButtonFrmVerWantToContinueYes.OnClick = [this](TObject* sender) {
        SpeedButtonFrmVerWantToContinueYesClick(sender);
    };
    SpeedButtonFrmVerWantToContinueNo.OnClick = [this](TObject* sender) {
        SpeedButtonFrmVerWantToContinueNoClick(sender);
    };
    SpeedButtonFrmUpgFinish.OnClick = [this](TObject* sender) {
        SpeedButtonFrmUpgFinishClick(sender);
    };
    ImageLogo.OnClick = [this](TObject* sender) { ImageLogoClick(sender); };
    LabelZelkorWeb.OnClick = [this](TObject* sender) { ImageLogoClick(sender); };
    Timer1.OnTimer = [this](TObject* sender) { Timer1Timer(sender); };
    TimerUpgrade.OnTimer = [this](TObject* sender) { TimerUpgradeTimer(sender); };
    TimerConnection.OnTimer = [this](TObject* sender) { TimerConnectionTimer(sender); };
}

void TForm1::ShowEditionTitles() {
    if (BootloaderEdition == 0) {
        SetCaption("Zelkor AIS Class A Firmware Upgrade");
        StaticTextTitle.SetCaption("Welcome to Zelkor AIS Firmware Upgrade");
    } else {
        SetCaption("Zelkor AIS Class A Bootloader Upgrade");
        StaticTextTitle.SetCaption("Welcome to Zelkor AIS Bootloader Upgrade");
    }
    StaticTextStartTitle.SetCaption(
        "Please check below items before starting Zelkor AIS Firmware Upgrade:");
    LabelZelkorWeb.SetCaption(TIDELOAD_MAKER_URL);
    ImageLogo.DrawFrame(ImageList_Company, 0);
    Application().SetTitle(Caption());
}

// The port is named later from the port box; until then it has no name, so
// nothing can open a port by accident (on these machines the first serial
// port is the system console).
void TForm1::CreateSerialPort() {
    Comm = std::make_unique<TComm>(&Application());
    Comm->SetDeviceName("");
    Comm->SetBaudRate(TBaudRate::br115200);
    Comm->SetParity(TParity::paNone);
    Comm->SetDataBits(TDataBits::da8);
    Comm->SetStopBits(TStopBits::sb10);
    Comm->OnRxChar = [this](TObject* sender, std::uint32_t count) { CommRxChar(sender, count); };
    Comm->OnError = [this](TObject* sender, int errors) { CommError(sender, errors); };
}

void TForm1::ResetWizardPages() {
    for (TTabSheet* sheet : {&TabSheetStart, &TabSheetConnectDevice, &TabSheetFirmwareVersion,
                             &TabSheetFirmwareUpgrade}) {
        sheet->SetTabVisible(false);
    }
    PageControlFirmwareUpgradeStage.SetActivePage(&TabSheetStart);
    PageControlDetectComPortMode.SetActivePage(&TabSheetManualDetectComPort);
    RadioButtonConnectionModeManual.SetChecked(true);
    lblUpgradeStatus.SetCaption("");
    // The pages are reset when a run ends; one that failed offers its log.
    const std::string_view result = Record().Result();
    const bool failed = !Record().port.empty() && result != "finished" && result != "declined";
    BevelSaveLog.SetVisible(failed);
    SpeedButtonSaveLog.SetVisible(failed);
}

void TForm1::ResetUpgradeState() {
    EditAutoDetectComPort.SetText("");
    EditAutoDetectBaudRate.SetText("");
    ConnectionActive = 0;
    TimerConnection.SetEnabled(false);
    StageTicks = 0;
    IdentifiedTick = 0;
    ShowConnectionState(0, TextDisconnect);
    DeviceIdentified = 0;
    SetProgress(0);
    lblUpgradeStatus.SetCaption("");
    lblUpgradeStatus.SetFontColor(clBlack);
    lbl2ndAISUpgradeStatus.SetVisible(false);
    StaticTextFrmUpgMessage1.SetCaption("");
    StaticTextFrmUpgMessage2.SetCaption("");
    UpgradeFinished = 0;
    TransferActive = 0;
    Stage = StageIdle;
    awaitingAvailablePorts_ = false;
    UpgradePart = 0;
    DeviceInfoReady = 0;
    UpgradePlan = 0;
    PreparePending = 0;
    DevicePartCode = -1;
    ContinueAnswer = AnswerNone;
    for (TControl* control :
         {static_cast<TControl*>(&LabelFrmVerOriginal1), static_cast<TControl*>(&LabelFrmVerNew1),
          static_cast<TControl*>(&LabelFrmVerOriginal3), static_cast<TControl*>(&LabelFrmVerNew3),
          static_cast<TControl*>(&LabelFrmVerWantToContinue),
          static_cast<TControl*>(&SpeedButtonFrmVerWantToContinueYes),
          static_cast<TControl*>(&SpeedButtonFrmVerWantToContinueNo)}) {
        control->SetVisible(false);
    }
    LabelDebugFrmUpg.SetCaption("");
    LabelFrmUpgSerialNumber1.SetCaption("");
    SpeedButtonFrmUpgFinish.SetEnabled(false);
    InfoReadyTicks = 0;
}

void TForm1::SetProgress(int percent) {
    ProgressBar2.SetPosition(percent);
    char text[16];
    std::snprintf(text, sizeof text, "%d%%", percent);
    LabelProgressPersent.SetCaption(text);
}

void TForm1::FormClose(TObject*, TCloseAction& action) {
    // Enter must not end a transfer: that question's default is Cancel.
    const TModalResult answer =
        TransferRunning() ? Application().MessageBox(TransferCloseQuestion(), TransferCloseCaption,
                                                     TMsgButtons::OkCancel, TMsgIcon::Warning,
                                                     TModalResult::Cancel)
                          : Application().MessageBox("Are you sure to exit?", "Exit!     ",
                                                     TMsgButtons::OkCancel, TMsgIcon::Warning);
    if (answer != TModalResult::Ok) {
        action = TCloseAction::caNone;
        return;
    }
    action = TCloseAction::caFree;
    windowGone_ = true;
    FollowTransfer();
    if (Comm->Connected()) {
        Comm->Close();
    }
}

}  // namespace tideload
