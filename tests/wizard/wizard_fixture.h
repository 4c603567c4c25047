#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/firmware_folder.h"
#include "support/hand_overs.h"
#include "support/posix_pty_pair.h"
#include "vcl/recording_platform.h"
#include "vcl/recording_transfer_guard.h"
#include "wizard/form1.h"

namespace tideload::test {

// Port discovery that lists the names it is given. The window's port scan
// calls it from its own thread; the tests change it only while no scan runs.
class ListedPorts : public PortDiscovery {
  public:
    int ListPresentPorts(std::span<PortName> out) override;
    int ListAvailablePorts(std::span<const PortName> present, std::span<PortName> out) override;
    std::string FriendlyName(const PortName& port) override;

    std::vector<std::string> present;
    std::vector<std::string> available;
    std::map<std::string, std::string, std::less<>> friendly;  // by port name
    bool failPresent = false;
    bool failAvailable = false;
    // How often the ports were tried for exclusive use.
    std::atomic<int> availabilityChecks{0};
};

class WizardTest : public ::testing::Test {
  protected:
    explicit WizardTest(std::uint8_t edition = EditionFirmware)
        : form(std::make_unique<TForm1>(application, edition, ports)) {
        EXPECT_TRUE(device.Ok());
        // The system lists the device's port, as it would a USB adapter.
        ports.present = {device.Path()};
        ports.available = {device.Path()};
        application.SetTransferGuard(&guard);
    }

    // Timer1 ticks; a port list that a tick asks for is taken in before the
    // next, as a window's loop does between its ticks.
    void Tick(int count = 1) {
        for (int i = 0; i < count; ++i) {
            form->Timer1.Tick();
            SettlePortScan();
        }
    }
    // Runs the hand-overs until the port lists asked for have come.
    void SettlePortScan();
    // The device sends `text` and the window takes it in.
    void DeviceSays(std::string_view text);
    // Start page -> Connect page -> Continue with `port` typed into the box.
    void StartManual(const std::string& port);
    // Plays the device up to the first block of the kernel: `package` gets a
    // kernel of three blocks and an application of one, the version page is
    // answered Yes, and the transfer stage has begun.
    void StartTransfer(const FirmwareFolder& package);

    const RecordingPlatform::Entry* LastBox() const;

    RecordingPlatform platform;
    // Outlives the form, which ends it when it goes.
    RecordingTransferGuard guard;
    TApplication application{platform};
    ListedPorts ports;
    // Its master side plays the device; the window opens the other side.
    PtyPair device{PtyPair::SlaveMode::Raw};
    std::unique_ptr<TForm1> form;
};

// Number of device-information requests (their first fixed sentence) in `wire`.
int RequestCount(std::string_view wire);

}  // namespace tideload::test
