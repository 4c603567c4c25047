// The port scan lists the serial ports on a thread of its own: a system
// slow to answer (or ports slow to try) leaves the window's thread free, and
// the lists arrive as hand-overs. The scan's discovery is held at a gate the
// test opens, so nothing here sleeps.

#include "wizard/port_scan.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/gated_port_discovery.h"
#include "support/hand_overs.h"
#include "support/posix_pty_pair.h"
#include "vcl/recording_platform.h"
#include "wizard/form1.h"

namespace tideload::test {
namespace {

std::vector<std::string> PresentNames(const PortList& list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.presentCount; ++i) {
        names.emplace_back(list.present[static_cast<std::size_t>(i)].View());
    }
    return names;
}

class PortScanTest : public ::testing::Test {
  protected:
    GatedPortDiscovery ports{{"ttyUSB0", "ttyUSB1"}};
    std::vector<PortList> delivered;
    std::unique_ptr<PortScan> scan = std::make_unique<PortScan>(
        ports, [this](const PortList& list) { delivered.push_back(list); });

    void SetUp() override { scan->Start(); }
    void TearDown() override { ports.Open(); }
    bool ScanHeldAtGate() {
        return PumpUntil([&] { return ports.Waiting() == 1; });
    }
};

TEST_F(PortScanTest, ListsOnItsOwnThreadAndHandsTheListToTheWindowsThread) {
    scan->Request(PortScanKind::Present);
    EXPECT_TRUE(scan->Busy());
    ASSERT_TRUE(ScanHeldAtGate());
    // The window's thread goes on while the system is asked.
    PumpFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(delivered.empty());
    EXPECT_TRUE(scan->Busy());

    ports.Open();
    ASSERT_TRUE(PumpUntil([&] { return !scan->Busy(); }));
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(PresentNames(delivered[0]), (std::vector<std::string>{"ttyUSB0", "ttyUSB1"}));
    EXPECT_EQ(delivered[0].shownNames[1], "ttyUSB1");
    EXPECT_FALSE(delivered[0].availabilityChecked);
    EXPECT_EQ(ports.Tried(), 0) << "a list of the present ports opens none";
    EXPECT_NE(ports.ListingThread(), std::this_thread::get_id());
}

TEST_F(PortScanTest, RequestsDuringAScanAreServedByOneScanMore) {
    scan->Request(PortScanKind::Present);
    ASSERT_TRUE(ScanHeldAtGate());
    scan->Request(PortScanKind::Present);
    scan->Request(PortScanKind::Available);
    ports.Open();
    ASSERT_TRUE(PumpUntil([&] { return !scan->Busy(); }));
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_FALSE(delivered[0].availabilityChecked);
    EXPECT_TRUE(delivered[1].availabilityChecked) << "either request's wish counts";
    EXPECT_EQ(delivered[1].availableCount, 2);
    EXPECT_EQ(ports.Listed(), 2);
    EXPECT_EQ(ports.Tried(), 1);
}

TEST_F(PortScanTest, AListStillUnderWayWhenTheWindowGoesIsDropped) {
    scan->Request(PortScanKind::Available);
    ASSERT_TRUE(ScanHeldAtGate());
    ports.Open();
    scan.reset();
    EXPECT_TRUE(delivered.empty());
}

// The window with a system that is slow to list its ports.
class SlowListingTest : public ::testing::Test {
  protected:
    SlowListingTest() {
        EXPECT_TRUE(device.Ok());
        form = std::make_unique<TForm1>(application, EditionFirmware, ports);
    }
    ~SlowListingTest() override { ports.Open(); }

    void StartAuto() {
        form->SpeedButtonStart.Click();
        form->RadioButtonConnectionModeAuto.Click();
        form->OpenPort.Click();
    }

    RecordingPlatform platform;
    TApplication application{platform};
    PtyPair device{PtyPair::SlaveMode::Raw};
    GatedPortDiscovery ports{{device.Path()}};
    std::unique_ptr<TForm1> form;
};

TEST_F(SlowListingTest, TheWindowGoesOnWhileThePortsAreListed) {
    form->Timer1.Tick();
    form->Timer1.Tick();
    ASSERT_TRUE(PumpUntil([&] { return ports.Waiting() == 1; }));
    EXPECT_TRUE(form->PortListPending());
    // Ticks, clock and buttons work while the system is asked.
    for (int second = 6; second <= 8; ++second) {
        platform.clock.Second = second;
        form->Timer1.Tick();
        EXPECT_EQ(form->StatusBar1.Panels()[1].Text, "2024/01/02 03:04:0" + std::to_string(second));
    }
    form->SpeedButtonStart.Click();
    EXPECT_EQ(form->PageControlFirmwareUpgradeStage.ActivePage(), &form->TabSheetConnectDevice);
    EXPECT_TRUE(form->cbxComPort.Items().empty()) << "no list yet";

    ports.Open();
    ASSERT_TRUE(PumpUntil([&] { return !form->PortListPending(); }));
    EXPECT_EQ(form->cbxComPort.Items(), std::vector<std::string>{device.Path()});
    EXPECT_EQ(ports.Tried(), 0);
}

TEST_F(SlowListingTest, AutomaticDetectionStartsOnceThePortsHaveBeenTried) {
    StartAuto();
    EXPECT_EQ(form->Stage, StageStarting);
    EXPECT_EQ(form->OpenPort.Caption(), "Discontinue");
    EXPECT_FALSE(form->Port().Connected());
    ASSERT_TRUE(PumpUntil([&] { return ports.Waiting() == 1; }));
    // Ticks while the ports are tried do not use up the detection's time.
    for (int i = 0; i < 30; ++i) {
        form->Timer1.Tick();
    }
    EXPECT_TRUE(platform.BoxTexts().empty());

    ports.Open();
    ASSERT_TRUE(PumpUntil([&] { return !form->PortListPending(); }));
    EXPECT_EQ(ports.Tried(), 1);
    EXPECT_EQ(form->Stage, StageConnecting);
    EXPECT_TRUE(form->Port().Connected());
    EXPECT_EQ(form->Port().DeviceName(), device.Path());
    EXPECT_EQ(form->EditAutoDetectComPort.Text(), device.Path());
    EXPECT_EQ(form->lblUpgradeStatus.Caption(), "Serial Port Detecting...");
}

TEST_F(SlowListingTest, DiscontinueWhileThePortsAreTriedEndsTheWait) {
    StartAuto();
    ASSERT_TRUE(PumpUntil([&] { return ports.Waiting() == 1; }));
    form->OpenPort.Click();
    EXPECT_EQ(form->Stage, StageIdle);
    EXPECT_EQ(form->OpenPort.Caption(), "Continue");
    EXPECT_TRUE(form->cbxComPort.Enabled());

    ports.Open();
    ASSERT_TRUE(PumpUntil([&] { return !form->PortListPending(); }));
    EXPECT_EQ(form->Stage, StageIdle);
    EXPECT_FALSE(form->Port().Connected());
    EXPECT_EQ(form->ConnectionActive, 0);
    EXPECT_TRUE(platform.BoxTexts().empty());
}

}  // namespace
}  // namespace tideload::test
