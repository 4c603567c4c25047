// Automatic detection end to end: tideload-cli scans a list of real
// pseudo-terminals (--auto-ports) on which a held port, a silent line and
// the simulated device sit, and upgrades the device it finds.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "serial/posix_port.h"
#include "support/posix_pty_pair.h"
#include "upgrade_rig.h"

namespace tideload::e2e {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kFirmwareBytes = 2 * 256;
constexpr auto kWizardLimit = 45s;
constexpr const char* kRequest = "$PQXN,C,DBG,700,1";

// A pseudo-terminal that no device answers on, reached through a link of
// our choosing (so the scan order is known). What the wizard writes to it
// waits on the master side.
class SilentLine {
  public:
    explicit SilentLine(const std::filesystem::path& link) {
        if (!pty_.Ok()) {
            return;
        }
        // Nobody holds the slave: the wizard opens and closes it as it scans.
        pty_.ReleaseSlave();
        std::error_code error;
        std::filesystem::create_symlink(pty_.Path(), link, error);
        ready_ = !error;
    }

    bool Ready() const { return ready_; }

    // What the wizard has sent so far.
    const std::string& Heard() {
        heard_ += pty_.Received(0ms);
        return heard_;
    }

  private:
    test::PtyPair pty_;
    bool ready_ = false;
    std::string heard_;
};

struct Case {
    const char* legend;
    bool held;    // a port that another program holds, first in the list
    bool silent;  // a line nobody answers on, second
    bool device;  // the simulated device, last
    int exit_code;
    const char* said;
    std::vector<std::string> device_options = {};
    const char* time_scale = "0.05";
    bool device_ends_after_upgrade = true;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.legend;
}

const Case kCases[] = {
    {"held, silent and device ports: the device is found", true, true, true, 0,
     "Firmware upgrade finished. Please restart your AIS device."},
    // Identified only after the window's first rebuild of its port lists,
    // in which the port the scan holds counts as taken. The delay stays
    // below the version page's five ticks: a part echo that came after Yes
    // would start the transfer early. The device is stopped by the test,
    // since with a delay its last reply may still be waiting when the
    // upgrade completes.
    {"slow device alone",
     false,
     false,
     true,
     0,
     "Firmware upgrade finished. Please restart your AIS device.",
     {"--latency-ms", "200"},
     "0.1",
     false},
    {"only a held port", true, false, false, 1,
     "[Error] All serial ports are occupied or no existing!     \n"},
    {"only a silent line", false, true, false, 1, "[Warning] Serial port detecting failed.\n"},
};

class AutoDetectTest : public testing::TestWithParam<Case> {};

TEST_P(AutoDetectTest, ScansTheAvailablePorts) {
    const Case& c = GetParam();
    UpgradeRig rig(kFirmwareBytes);
    ASSERT_TRUE(rig.Ready());
    std::vector<std::string> ports;

    const std::filesystem::path held_link = rig.Folder() / "a-held";
    SilentLine held_line(held_link);
    PosixPort holder;
    if (c.held) {
        ASSERT_TRUE(held_line.Ready());
        ASSERT_EQ(holder.Open(held_link.string()), 0);
        ports.push_back(held_link.string());
    }
    SilentLine silent(rig.Folder() / "b-silent");
    if (c.silent) {
        ASSERT_TRUE(silent.Ready());
        ports.push_back((rig.Folder() / "b-silent").string());
    }
    if (c.device) {
        ASSERT_TRUE(rig.StartDevice(c.device_options, c.device_ends_after_upgrade));
        ports.push_back(rig.PortLink().string());
    }
    std::string list;
    for (const std::string& port : ports) {
        list += (list.empty() ? "" : ",") + port;
    }

    const int code =
        rig.RunWizard({"--auto-ports", list, "--yes", "--time-scale", c.time_scale}, kWizardLimit);
    EXPECT_EQ(code, c.exit_code) << rig.Transcript();
    EXPECT_NE(rig.WizardOutput().find(c.said), std::string::npos) << "expected: " << c.said << "\n"
                                                                  << rig.Transcript();
    if (c.held) {
        // Never opened: the holder's line carries nothing from the wizard.
        EXPECT_EQ(held_line.Heard(), "");
        EXPECT_TRUE(holder.IsOpen());
    }
    if (c.silent) {
        EXPECT_NE(silent.Heard().find(kRequest), std::string::npos) << silent.Heard();
    }
    if (c.device) {
        EXPECT_TRUE(rig.ReceivedSame("kernel.sbin", "App_700.SBIN"));
        EXPECT_TRUE(rig.ReceivedSame("application.sbin", "App_702.SBIN"));
    }
    EXPECT_TRUE(rig.DeviceEndsCleanly(c.exit_code == 0)) << rig.Transcript();
}

std::string CaseName(const testing::TestParamInfo<Case>& info) {
    return LegendName(info.param.legend);
}

INSTANTIATE_TEST_SUITE_P(Cases, AutoDetectTest, testing::ValuesIn(kCases), CaseName);

}  // namespace
}  // namespace tideload::e2e
