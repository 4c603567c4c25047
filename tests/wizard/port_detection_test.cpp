#include "wizard/port_texts.h"
#include "wizard_fixture.h"

namespace tideload::test {
namespace {

class PortDetectionTest : public WizardTest {
  protected:
    // Continue in automatic mode; detection starts once the scan has tried
    // the ports.
    void StartAuto() {
        form->SpeedButtonStart.Click();
        form->RadioButtonConnectionModeAuto.Click();
        form->OpenPort.Click();
        SettlePortScan();
    }
};

TEST_F(PortDetectionTest, PortListsAreFirstBuiltAtTheSecondTick) {
    Tick();
    EXPECT_EQ(form->PresentPortCount, 0);
    Tick();
    EXPECT_EQ(form->PresentPortCount, 1);
    EXPECT_EQ(form->cbxComPort.Items(), std::vector<std::string>{device.Path()});
    EXPECT_EQ(form->cbxComPort.Text(), device.Path());
    EXPECT_EQ(form->PortRefreshPending, 0);
    // Listing opens no port: only automatic detection tries them.
    EXPECT_EQ(ports.availabilityChecks, 0);
    EXPECT_EQ(form->AvailablePortCount, 0);
}

TEST_F(PortDetectionTest, DeviceChangeRebuildsTheListsTwoTicksLater) {
    Tick(2);
    PtyPair adapter{PtyPair::SlaveMode::Raw};
    ASSERT_TRUE(adapter.Ok());
    ports.present = {device.Path(), adapter.Path()};
    ports.available = ports.present;
    form->PortsChanged();
    Tick();
    EXPECT_EQ(form->PresentPortCount, 1);
    Tick();
    EXPECT_EQ(form->PresentPortCount, 2);
    EXPECT_EQ(form->cbxComPort.Items().size(), 2u);
}

// A device change during the transfer lists the ports again without trying
// any: nothing opens a port beside the one the device is upgraded on.
TEST_F(PortDetectionTest, ADeviceChangeDuringTheTransferTriesNoPort) {
    Tick(2);
    StartManual(device.Path());
    ASSERT_TRUE(form->Port().Connected());
    form->Stage = StageTransfer;
    PtyPair adapter{PtyPair::SlaveMode::Raw};
    ASSERT_TRUE(adapter.Ok());
    ports.present = {device.Path(), adapter.Path()};
    ports.available = ports.present;
    form->PortsChanged();
    Tick(2);
    EXPECT_EQ(form->PresentPortCount, 2);
    EXPECT_EQ(ports.availabilityChecks, 0);
    EXPECT_TRUE(form->Port().Connected());
    EXPECT_EQ(form->Stage, StageTransfer);
}

TEST_F(PortDetectionTest, NoPortShowsNotAvailable) {
    ports.present.clear();
    ports.available.clear();
    Tick(2);
    EXPECT_EQ(form->cbxComPort.Items(), std::vector<std::string>{"N/A"});
    EXPECT_EQ(form->cbxComPort.Text(), "N/A");
}

TEST_F(PortDetectionTest, FailedListingKeepsTheOldListAndReportsTheAvailabilityCheck) {
    Tick(2);
    ports.failPresent = true;
    form->EnumeratePresentPorts();
    SettlePortScan();
    EXPECT_EQ(form->PresentPortCount, 1);
    ports.failAvailable = true;
    form->EnumerateAvailablePorts();
    SettlePortScan();
    EXPECT_EQ(ports.availabilityChecks, 1) << "the old list is tried";
    EXPECT_EQ(form->AvailablePortCount, 0);
    EXPECT_EQ(platform.BoxTexts(), std::vector<std::string>{"Error!"});
}

TEST_F(PortDetectionTest, ModeButtonsSwitchPageAndNotices) {
    form->SpeedButtonStart.Click();
    form->RadioButtonConnectionModeAuto.Click();
    EXPECT_EQ(form->PageControlDetectComPortMode.ActivePage(), &form->TabSheetAutoConnectComPort);
    EXPECT_EQ(form->StaticTextSerialPortNote1.Caption(), "Auto detect serial port and baud rate!");
    EXPECT_EQ(form->StaticTextSerialPortNote2.Caption(),
              "Notice: It can happen that certain virtual com ports are not detected in the auto "
              "mode. When it "
              "were the case, switch to manual mode and select the serial port number in the drop "
              "down menu "
              "manually.");
    SettlePortScan();
    EXPECT_EQ(form->PresentPortCount, 1) << "the mode buttons have the ports listed";

    form->RadioButtonConnectionModeManual.Click();
    EXPECT_EQ(form->PageControlDetectComPortMode.ActivePage(), &form->TabSheetManualDetectComPort);
    EXPECT_EQ(form->StaticTextSerialPortNote1.Caption(),
              "Select appropriate serial port and baud rate!");
    EXPECT_EQ(form->StaticTextSerialPortNote2.Caption(), ManualPortNotice())
        << "the notice words port names as this system names them";
}

TEST_F(PortDetectionTest, TheListShowsFriendlyNamesAndOpensTheDeviceBehindThem) {
    PtyPair adapter{PtyPair::SlaveMode::Raw};
    ASSERT_TRUE(adapter.Ok());
    const std::string friendly = "FT232R USB UART (" + adapter.Path() + ")";
    ports.present = {device.Path(), adapter.Path()};
    ports.available = ports.present;
    ports.friendly = {{adapter.Path(), friendly}};
    Tick(2);
    EXPECT_EQ(form->cbxComPort.Items(), (std::vector<std::string>{device.Path(), friendly}));

    form->SpeedButtonStart.Click();
    form->cbxComPort.UserSelect(1);
    EXPECT_EQ(form->cbxComPort.Text(), friendly);
    EXPECT_EQ(form->Port().DeviceName(), adapter.Path());
    form->OpenPort.Click();
    EXPECT_TRUE(form->Port().Connected());
    EXPECT_EQ(form->Port().DeviceName(), adapter.Path()) << "the device behind the friendly name";
    EXPECT_EQ(LastBox(), nullptr);
}

TEST_F(PortDetectionTest, AutoModeShowsTheFriendlyNameOfThePortItTries) {
    const std::string friendly = "CP2102 USB to UART Bridge Controller (" + device.Path() + ")";
    ports.friendly = {{device.Path(), friendly}};
    StartAuto();
    EXPECT_EQ(form->EditAutoDetectComPort.Text(), friendly);
    EXPECT_EQ(form->Port().DeviceName(), device.Path());
    EXPECT_TRUE(form->Port().Connected());
}

TEST_F(PortDetectionTest, ATypedRateThatNoItemOffersIsToldAndTheRateUsedIsShown) {
    form->SpeedButtonStart.Click();
    ASSERT_TRUE(form->cbxBaudRate.UserType("9600"));
    EXPECT_EQ(form->lblUpgradeStatus.Caption(), "Baud rate 9600 is not offered; 115200 is used.");
    EXPECT_EQ(form->Port().BaudRate(), TBaudRate::br115200);
    ASSERT_TRUE(form->cbxBaudRate.UserType("115200"));
    EXPECT_EQ(form->lblUpgradeStatus.Caption(), "") << "an offered rate takes the hint away";

    ASSERT_TRUE(form->cbxBaudRate.UserType("57600"));
    ASSERT_TRUE(form->cbxComPort.UserType(device.Path()));
    form->OpenPort.Click();
    EXPECT_TRUE(form->Port().Connected());
    EXPECT_EQ(form->Port().BaudRate(), TBaudRate::br115200);
    EXPECT_EQ(form->cbxBaudRate.Text(), "115200") << "the box shows the rate the port uses";
    EXPECT_EQ(form->cbxBaudRate.ItemIndex(), 0);
}

TEST_F(PortDetectionTest, TypedPortNamesThePortWhileClosed) {
    form->SpeedButtonStart.Click();
    ASSERT_TRUE(form->cbxComPort.UserType("ttyUSB7"));
    EXPECT_EQ(form->Port().DeviceName(), "ttyUSB7");

    const std::string tooLong(MaxPortTextLength + 1, 'x');
    EXPECT_FALSE(form->cbxComPort.UserType(tooLong));
    EXPECT_EQ(form->cbxComPort.Text(), "ttyUSB7");
    EXPECT_EQ(form->Port().DeviceName(), "ttyUSB7");
}

TEST_F(PortDetectionTest, AutoModeWithoutPortsReportsIt) {
    ports.present.clear();
    ports.available.clear();
    StartAuto();
    const auto* box = LastBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text, "All serial ports are occupied or no existing!     ");
    EXPECT_EQ(box->caption, "Error");
    EXPECT_EQ(form->Stage, StageIdle);
    EXPECT_EQ(form->OpenPort.Caption(), "Continue");
    EXPECT_FALSE(form->OpenPort.Down());
    EXPECT_FALSE(form->Port().Connected());
}

TEST_F(PortDetectionTest, AutoModeTriesTheAvailablePortsInTurnAndGivesUpAtTick21) {
    PtyPair held{PtyPair::SlaveMode::Raw};
    ASSERT_TRUE(held.Ok());
    PtyPair second{PtyPair::SlaveMode::Raw};
    ASSERT_TRUE(second.Ok());
    ports.present = {device.Path(), held.Path(), second.Path()};
    ports.available = {device.Path(), second.Path()};
    StartAuto();

    ASSERT_TRUE(form->Port().Connected());
    EXPECT_EQ(form->Port().DeviceName(), device.Path());
    EXPECT_EQ(form->EditAutoDetectComPort.Text(), device.Path());
    EXPECT_EQ(form->EditAutoDetectBaudRate.Text(), "115200");
    EXPECT_EQ(form->ConnectTickLimit, 20);
    EXPECT_EQ(form->lblUpgradeStatus.Caption(), "Serial Port Detecting...");

    // Closing a port discards what its device has not read, so each tick's
    // requests are collected before the scan moves on.
    std::vector<std::string> opened;
    std::string firstWire;
    std::string heldWire;
    for (int tick = 1; tick <= 20; ++tick) {
        Tick();
        firstWire += device.Received(std::chrono::milliseconds(5));
        heldWire += held.Received(std::chrono::milliseconds(0));
        if (tick % 4 == 0) {
            opened.push_back(form->Port().DeviceName());
            EXPECT_TRUE(form->Port().Connected()) << "tick " << tick;
        }
    }
    EXPECT_EQ(opened, (std::vector<std::string>{second.Path(), device.Path(), second.Path(),
                                                device.Path(), second.Path()}));
    EXPECT_EQ(RequestCount(firstWire), 1 + 2 * 2) << "first port: tick 1, later turns: 4k and 4k+1";
    EXPECT_EQ(RequestCount(heldWire), 0);
    EXPECT_TRUE(platform.BoxTexts().empty());

    Tick();
    const auto* box = LastBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text, "Serial port detecting failed.");
    EXPECT_EQ(box->caption, "Warning");
    EXPECT_FALSE(form->Port().Connected());
    EXPECT_EQ(form->Stage, StageIdle);
}

TEST_F(PortDetectionTest, AutoModeFindsTheDeviceThatIdentifies) {
    PtyPair second{PtyPair::SlaveMode::Raw};
    ASSERT_TRUE(second.Ok());
    ports.present = {second.Path(), device.Path()};
    ports.available = ports.present;
    StartAuto();
    Tick(4);
    ASSERT_EQ(form->Port().DeviceName(), device.Path());
    DeviceSays("[END OF STATIC DATA]\r\n");
    Tick(2);
    EXPECT_EQ(form->Stage, StageReadInfo);
    EXPECT_EQ(form->Port().DeviceName(), device.Path());
}

// The exclusive-open test would fail for the port the window itself holds; a
// list rebuilt in the middle of a scan must still count it, or a single
// device that is slow to answer is reported as occupied.
TEST_F(PortDetectionTest, RefreshDuringTheScanKeepsThePortBeingTried) {
    ports.present = {device.Path()};
    ports.available = ports.present;
    StartAuto();
    ASSERT_TRUE(form->Port().Connected());
    ports.available.clear();  // what the check now finds: the port is ours
    form->PortsChanged();
    Tick(3);
    EXPECT_EQ(form->AvailablePortCount, 1);
    EXPECT_TRUE(platform.BoxTexts().empty());
    DeviceSays("[END OF STATIC DATA]\r\n");
    Tick(2);
    EXPECT_EQ(form->Stage, StageReadInfo);
}

TEST_F(PortDetectionTest, ManyPortsLengthenTheAutomaticLimit) {
    std::vector<std::unique_ptr<PtyPair>> devices;
    ports.present.clear();
    for (int i = 0; i < 6; ++i) {
        devices.push_back(std::make_unique<PtyPair>(PtyPair::SlaveMode::Raw));
        ASSERT_TRUE(devices.back()->Ok());
        ports.present.push_back(devices.back()->Path());
    }
    ports.available = ports.present;
    StartAuto();
    EXPECT_EQ(form->ConnectTickLimit, 4 * 6 + 3);
    Tick(27);
    EXPECT_TRUE(platform.BoxTexts().empty());
    Tick();
    EXPECT_EQ(platform.BoxTexts(), std::vector<std::string>{"Serial port detecting failed."});
}

}  // namespace
}  // namespace tideload::test
