#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/recording_platform.h"
#include "wizard/form1.h"

namespace tideload::test {

// A pseudo-terminal whose master side plays the device; the window opens the
// other side by its path.
class PseudoDevice {
  public:
    PseudoDevice();
    ~PseudoDevice();
    PseudoDevice(const PseudoDevice&) = delete;
    PseudoDevice& operator=(const PseudoDevice&) = delete;

    const std::string& Path() const { return path_; }
    void Send(std::string_view bytes);
    // What the window wrote since the last call. Waits up to `wait` for the
    // first byte; bytes written by the window are there once its Write returned.
    std::string Received(std::chrono::milliseconds wait = std::chrono::milliseconds(100));
    // Fills the direction towards the device until the pseudo-terminal takes
    // no more, then reads a little of it back, so that a later write fits
    // only in part. Gives the number of filler bytes still queued.
    std::size_t FillTowardsDevice();
    // The device goes away: its end of the pseudo-terminal closes.
    void HangUp();

  private:
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
};

// Port discovery that lists the names it is given.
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
};

class WizardTest : public ::testing::Test {
  protected:
    explicit WizardTest(std::uint8_t edition = EditionFirmware)
        : form(std::make_unique<TForm1>(application, edition, ports)) {
        // The system lists the device's port, as it would a USB adapter.
        ports.present = {device.Path()};
        ports.available = {device.Path()};
    }

    void Tick(int count = 1) {
        for (int i = 0; i < count; ++i) {
            form->Timer1.Tick();
        }
    }
    // Runs the hand-over loop (the port's events) until `done` holds or the
    // limit passes; gives `done`'s last answer.
    bool PumpUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds limit = std::chrono::milliseconds(3000));
    // The device sends `text` and the window takes it in.
    void DeviceSays(std::string_view text);
    // Start page -> Connect page -> Continue with `port` typed into the box.
    void StartManual(const std::string& port);

    const RecordingPlatform::Entry* LastBox() const;

    RecordingPlatform platform;
    TApplication application{platform};
    ListedPorts ports;
    PseudoDevice device;
    std::unique_ptr<TForm1> form;
};

// Number of device-information requests (their first fixed sentence) in `wire`.
int RequestCount(std::string_view wire);

}  // namespace tideload::test
