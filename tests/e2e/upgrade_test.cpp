// The whole upgrade, end to end: the real tideload-cli against the real
// tidesim over a pseudo-terminal, with a firmware package made by the real
// sbintool. Each case checks what the wizard said, its exit status, the
// images the device received byte for byte, and that both programs end.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "serial/posix_port.h"
#include "support/posix_child_process.h"
#include "upgrade_rig.h"

namespace tideload::e2e {
namespace {

using namespace std::chrono_literals;

// 32 blocks of data and the end block: enough for the block faults below.
constexpr std::size_t kFirmwareBytes = 32 * 256;
// Wizard timers run at this fraction of their interval, so the 20-tick
// limits take about a second.
constexpr const char* kTimeScale = "0.05";
constexpr auto kWizardLimit = 45s;

constexpr const char* kFinished = "Firmware upgrade finished. Please restart your AIS device.";
constexpr const char* kPartialImage =
    "The device may hold a partial image: run the upgrade again, with the bootloader edition";
constexpr const char* kEarlyDone =
    "Firmware Upgrade Failure (the device reported -8888 before the check sum was sent)";

struct Case {
    const char* legend;
    std::vector<std::string> device;  // tidesim options
    std::vector<std::string> wizard;  // tideload-cli options; "{folder}" is the test's folder
    int exit_code;
    std::vector<std::string> said;  // texts the wizard's output holds, trailing blanks included
    // Images the device must have saved, as package files; nullptr: that
    // part must not have arrived whole.
    const char* kernel;
    const char* application;
    const char* time_scale = kTimeScale;
    bool with_device = true;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.legend;
}

const Case kCases[] = {
    {"firmware edition, class digit 0",
     {},
     {"--yes"},
     0,
     {"Original Firmware Version: V1.0.3", "New Firmware Version:      V2.4.1",
      "Serial Number:             ZK24A0137", kFinished, "Restart the transponder now",
      "The device now runs V2.4.1."},
     "App_700.SBIN",
     "App_702.SBIN"},
    {"firmware edition, class digit 1, blocks in the 264-byte form",
     {"--class-digit", "1"},
     {"--yes"},
     0,
     {kFinished},
     "App_700.SBIN",
     "App_702.SBIN"},
    {"bootloader edition, class digit 0",
     {},
     {"--bootloader", "--yes"},
     0,
     {"Original Firmware Version: 1.02, 2.01", "New Firmware Version:      B1.1.0, B1.2.0",
      kFinished},
     "App_700_0.SBIN",
     "App_701_0.SBIN"},
    {"bootloader edition, class digit 1",
     {"--class-digit", "1", "--language", "1,2,3,7"},
     {"--bootloader", "--yes"},
     0,
     {kFinished},
     "App_700_0.SBIN",
     "App_701_0.SBIN"},
    {"language digits 1,2,3,7 choose application 704",
     {"--language", "1,2,3,7", "--new-firmware", "V2.4.3"},
     {"--yes"},
     0,
     {"New Firmware Version:      V2.4.3", kFinished},
     "App_700.SBIN",
     "App_704.SBIN"},
    {"unknown language digits choose application 701",
     {"--language", "1,2,3,4", "--short-dbg", "--new-firmware", "V2.4.0"},
     {"--yes"},
     0,
     {"New Firmware Version:      V2.4.0", kFinished},
     "App_700.SBIN",
     "App_701.SBIN"},
    {"device asks for a block again",
     {"--fault", "resend:5", "--fault", "resend:2@2"},
     {"--yes"},
     0,
     {kFinished},
     "App_700.SBIN",
     "App_702.SBIN"},
    {"noise, over-long lines and AIS traffic during the upgrade",
     {"--fault", "noise", "--targets", "5", "--traffic-ms", "100"},
     {"--yes"},
     0,
     {kFinished},
     "App_700.SBIN",
     "App_702.SBIN"},
    {"silent device",
     {"--fault", "silent"},
     {"--yes"},
     1,
     {"[Error] Serial port connection time out!\n"},
     nullptr,
     nullptr},
    {"readings with different serial numbers",
     {"--fault", "second-serial"},
     {"--yes"},
     1,
     {"[Error] Invalid hardware identification!\n"},
     nullptr,
     nullptr},
    {"identity without a class digit",
     {"--fault", "no-class"},
     {"--yes"},
     1,
     {"[Error] Invalid hardware identification!\n"},
     nullptr,
     nullptr},
    // A sentence line ends an identity block as complete: the first reading
    // stops before its [ClassA]= line and is refused.
    {"sentence line inside the identity block",
     {"--fault", "sentence-in-block"},
     {"--yes"},
     1,
     {"[Error] Invalid hardware identification!\n"},
     nullptr,
     nullptr},
    {"kernel block 3 acknowledged as 4",
     {"--fault", "wrong-count:3"},
     {"--yes"},
     3,
     {"[Error] Incorrect block count! (3 -> 4)\n"},
     nullptr,
     nullptr},
    {"application block 7 acknowledged as 8",
     {"--fault", "wrong-count:7@2"},
     {"--yes"},
     3,
     {"[Error] Incorrect block count! (7 -> 8)\n"},
     "App_700.SBIN",
     nullptr},
    // 501 ticks of 100 ms without a new block.
    {"no acknowledgement from block 3 on",
     {"--fault", "stall:3"},
     {"--yes"},
     3,
     {"[Error] Please check the RS-232 cableline is serviceable.\n"},
     nullptr,
     nullptr,
     "0.02"},
    {"device hangs up at block 3",
     {"--fault", "hangup:3"},
     {"--yes"},
     3,
     {"[Error] Please check the RS-232 cableline is serviceable.\n"},
     nullptr,
     nullptr,
     "0.02"},
    {"byte sum mismatch",
     {"--fault", "sum-mismatch"},
     {"--yes"},
     3,
     {"Firmware Check Sum Error (Error Code=-4445)",
      "[Error] Please check the RS-232 cableline is serviceable     \n"
      "or try to use another PC to upgrade your AIS         \n"
      "and try again.\n"},
     "App_700.SBIN",
     nullptr},
    {"kernel programming fails",
     {"--fault", "upgrade-fail"},
     {"--yes"},
     3,
     {"[Error] Firmware Upgrade Failure (Error Code=-4444)\n"},
     "App_700.SBIN",
     nullptr},
    {"application programming fails",
     {"--fault", "upgrade-fail:2"},
     {"--yes"},
     3,
     {"[Error] Firmware Upgrade Failure (Error Code=-4444)\n"},
     "App_700.SBIN",
     "App_702.SBIN"},
    {"kernel block 5 answered with -4444",
     {"--fault", "fail-at:5"},
     {"--yes"},
     3,
     {"[Error] Firmware Upgrade Failure (Error Code=-4444)\n"},
     nullptr,
     nullptr},
    {"application block 2 answered with -4444",
     {"--fault", "fail-at:2@2"},
     {"--yes"},
     3,
     {"[Error] Firmware Upgrade Failure (Error Code=-4444)\n"},
     "App_700.SBIN",
     nullptr},
    {"kernel reported programmed before its byte sum",
     {"--fault", "early-done"},
     {"--yes"},
     3,
     {"[Error] " + std::string(kEarlyDone) + "\n"},
     "App_700.SBIN",
     nullptr},
    {"application reported programmed before its byte sum",
     {"--fault", "early-done:2"},
     {"--yes"},
     3,
     {"[Error] " + std::string(kEarlyDone) + "\n"},
     "App_700.SBIN",
     "App_702.SBIN"},
    {"last acknowledgement and byte sum request in one sentence",
     {"--fault", "ack-with-sum"},
     {"--yes"},
     0,
     {kFinished},
     "App_700.SBIN",
     "App_702.SBIN"},
    {"sentence without a status before the first status",
     {"--fault", "stray-after-yes"},
     {"--yes"},
     0,
     {kFinished},
     "App_700.SBIN",
     "App_702.SBIN"},
    // No two readings in a row agree: a corrupted reading never chooses the images.
    {"readings alternate between two class digits and languages",
     {"--fault", "second-reading-differs"},
     {"--yes"},
     1,
     {"[Error] Invalid hardware identification!\n"},
     nullptr,
     nullptr},
    {"the device acknowledges block 5 twice and runs a block ahead",
     {"--fault", "dup-ack:5"},
     {"--yes"},
     3,
     {"[Error] Firmware Upgrade Failure (Error Code=-4444)\n", kPartialImage},
     nullptr,
     nullptr},
    {"the device restarts at kernel block 5",
     {"--fault", "reboot:5"},
     {"--yes"},
     3,
     {"[Error] The device restarted during the upgrade (kernel, block 5 of 33).\n", kPartialImage},
     nullptr,
     nullptr},
    {"the device restarts at application block 3",
     {"--fault", "reboot:3@2"},
     {"--yes"},
     3,
     {"[Error] The device restarted during the upgrade (application, block 3 of 33).\n"},
     "App_700.SBIN",
     nullptr},
    // The stall watch is 1 s at this scale, the programming limit 3.6 s.
    {"programming takes longer than the stall watch",
     {"--fault", "prog-delay:2"},
     {"--yes"},
     0,
     {"device programs the kernel ", kFinished, "The device now runs V2.4.1."},
     "App_700.SBIN",
     "App_702.SBIN",
     "0.02"},
    {"programming takes longer than its limit",
     {"--fault", "prog-delay:6"},
     {"--yes"},
     3,
     {"[Warning] The device did not report the end of programming.\nDo not switch it off"},
     "App_700.SBIN",
     nullptr,
     "0.02"},
    {"the device fails between the parts",
     {"--fault", "fail-between"},
     {"--yes"},
     3,
     {"[Error] Firmware Upgrade Failure (Error Code=-4444)\n"},
     "App_700.SBIN",
     nullptr},
    {"half a status line, then silence",
     {"--fault", "partial-line:5"},
     {"--yes"},
     3,
     {"[Error] Please check the RS-232 cableline is serviceable.\n"},
     nullptr,
     nullptr,
     "0.02"},
    {"the restarted device still runs the old version",
     {"--fault", "keeps-old-version"},
     {"--yes"},
     4,
     {kFinished, "[Warning] The device reports V1.0.3, but V2.4.1 was installed."},
     "App_700.SBIN",
     "App_702.SBIN"},
    {"no confirmation asked for",
     {"--confirm-ms", "300"},
     {"--yes", "--no-confirm"},
     0,
     {kFinished},
     "App_700.SBIN",
     "App_702.SBIN"},
    {"user answers No", {}, {"--no"}, 1, {"Do you want to continue? No"}, nullptr, nullptr},
    {"no answer and no terminal to ask on",
     {},
     {},
     2,
     {"standard input is not a terminal, so the version page cannot be asked: use --yes or --no"},
     nullptr,
     nullptr},
    {"port that does not exist",
     {},
     {"--port", "{folder}/no-such-port", "--yes"},
     1,
     {"[Warning] Serial port open error! Please check!     \n", "No such file or directory",
      "hint: no such device now"},
     nullptr,
     nullptr,
     kTimeScale,
     false},
    {"file that is not a terminal",
     {},
     {"--port", "{folder}/Bin/Firmware.csv", "--yes"},
     1,
     {"[Warning] Serial port open error! Please check!     \n",
      "hint: that file is not a serial port"},
     nullptr,
     nullptr,
     kTimeScale,
     false},
    {"firmware folder without images",
     {},
     {"--firmware-dir", "{folder}/received", "--yes"},
     1,
     {"[Error] No firmware is found or incorrect firmware!     \n"},
     nullptr,
     nullptr},
};

std::string Replace(std::string text, const std::string& key, const std::string& value) {
    for (std::size_t at = text.find(key); at != std::string::npos;
         at = text.find(key, at + value.size())) {
        text.replace(at, key.size(), value);
    }
    return text;
}

bool Holds(const std::vector<std::string>& words, const char* word) {
    for (const std::string& w : words) {
        if (w == word) {
            return true;
        }
    }
    return false;
}

class UpgradeTest : public testing::TestWithParam<Case> {};

TEST_P(UpgradeTest, EndsAsExpected) {
    const Case& c = GetParam();
    UpgradeRig rig(kFirmwareBytes);
    ASSERT_TRUE(rig.Ready());
    if (c.with_device) {
        ASSERT_TRUE(rig.StartDevice(c.device));
    }
    std::vector<std::string> wizard;
    if (!Holds(c.wizard, "--port")) {
        wizard = {"--port", rig.PortLink().string()};
    }
    wizard.insert(wizard.end(), {"--time-scale", c.time_scale});
    for (const std::string& option : c.wizard) {
        wizard.push_back(Replace(option, "{folder}", rig.Folder().string()));
    }

    const int code = rig.RunWizard(wizard, kWizardLimit);
    const std::string output = rig.WizardOutput();
    EXPECT_EQ(code, c.exit_code) << rig.Transcript();
    for (const std::string& text : c.said) {
        EXPECT_NE(output.find(text), std::string::npos) << "expected: " << text << "\n"
                                                        << rig.Transcript();
    }
    // Never "finished" for a part the device did not take.
    const bool finished = c.exit_code == 0 || c.exit_code == 4;
    if (!finished) {
        EXPECT_EQ(output.find(kFinished), std::string::npos) << rig.Transcript();
    }
    if (c.kernel != nullptr) {
        EXPECT_TRUE(rig.ReceivedSame("kernel.sbin", c.kernel));
    } else {
        EXPECT_FALSE(std::filesystem::exists(rig.Received() / "kernel.sbin"));
    }
    if (c.application != nullptr) {
        EXPECT_TRUE(rig.ReceivedSame("application.sbin", c.application));
    } else {
        EXPECT_FALSE(std::filesystem::exists(rig.Received() / "application.sbin"));
    }
    EXPECT_TRUE(rig.DeviceEndsCleanly(finished)) << rig.Transcript();
}

std::string CaseName(const testing::TestParamInfo<Case>& info) {
    return LegendName(info.param.legend);
}

INSTANTIATE_TEST_SUITE_P(Cases, UpgradeTest, testing::ValuesIn(kCases), CaseName);

// Manual mode on a port that another program holds: refused at once, with
// the reason, and the port stays with its holder.
TEST(UpgradeHeldPortTest, RefusedWithTheReason) {
    UpgradeRig rig(kFirmwareBytes);
    ASSERT_TRUE(rig.Ready());
    ASSERT_TRUE(rig.StartDevice({}));
    PosixPort holder;
    ASSERT_EQ(holder.Open(rig.PortLink().string()), 0);

    const int code = rig.RunWizard(
        {"--port", rig.PortLink().string(), "--yes", "--time-scale", kTimeScale}, kWizardLimit);
    EXPECT_EQ(code, 1) << rig.Transcript();
    const std::string output = rig.WizardOutput();
    EXPECT_NE(output.find("[Warning] Serial port open error! Please check!     \n"),
              std::string::npos)
        << rig.Transcript();
    EXPECT_NE(output.find("hint: another program holds the port"), std::string::npos)
        << rig.Transcript();
    EXPECT_TRUE(holder.IsOpen());
    holder.Close();
    EXPECT_TRUE(rig.DeviceEndsCleanly(false)) << rig.Transcript();
}

// A device that hangs up in the middle of the kernel, at the wizard's own
// pace: the run ends at once with the stall watch's message instead of
// waiting the watch's 50 seconds, and leaves the port and no process behind.
TEST(UpgradeHangUpTest, EndsAtOnceAtTheRealPace) {
    UpgradeRig rig(kFirmwareBytes);
    ASSERT_TRUE(rig.Ready());
    ASSERT_TRUE(rig.StartDevice({"--fault", "hangup:3"}));

    const auto start = std::chrono::steady_clock::now();
    const int code = rig.RunWizard({"--port", rig.PortLink().string(), "--yes"}, 50s);
    const auto seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    EXPECT_EQ(code, 3) << rig.Transcript();
    EXPECT_NE(
        rig.WizardOutput().find("[Error] Please check the RS-232 cableline is serviceable.\n"),
        std::string::npos)
        << rig.Transcript();
    // Identification and five ticks on the version page take about seven
    // seconds (more on a loaded machine); the stall watch alone would add fifty.
    EXPECT_LT(seconds, 35.0) << rig.Transcript();
    EXPECT_FALSE(std::filesystem::exists(rig.Received() / "kernel.sbin"));
    EXPECT_TRUE(rig.DeviceEndsCleanly(false)) << rig.Transcript();
}

// Ctrl-C or SIGTERM: the run says where it stood and what that means for
// the device, and its exit code tells a script whether a block went out.
TEST(UpgradeInterruptTest, SaysWhereTheRunStoodAndWhatToDo) {
    struct Interruption {
        const char* legend;
        std::vector<std::string> device;
        const char* stopAt;  // the output the signal waits for
        int exit_code;
        const char* said;
    };
    const Interruption cases[] = {
        {"while connecting to a silent device",
         {"--fault", "silent"},
         "connecting",
         1,
         "tideload-cli: interrupted before any block was sent; the device is unchanged"},
        // Slow acknowledgements keep the kernel in flight for seconds.
        {"while the kernel is sent",
         {"--latency-ms", "100"},
         "%  kernel ",
         3,
         "tideload-cli: interrupted at the kernel, block "},
    };
    for (const Interruption& c : cases) {
        SCOPED_TRACE(c.legend);
        UpgradeRig rig(kFirmwareBytes);
        ASSERT_TRUE(rig.Ready());
        ASSERT_TRUE(rig.StartDevice(c.device, false));
        test::ChildProcess wizard(
            TIDELOAD_CLI, {"--port", rig.PortLink().string(), "--yes", "--time-scale", kTimeScale,
                           "--firmware-dir", rig.Folder().string()});
        ASSERT_TRUE(wizard.WaitForOutput(c.stopAt, kWizardLimit)) << wizard.Output();
        EXPECT_EQ(wizard.Stop(10s), c.exit_code) << wizard.Output();
        EXPECT_NE(wizard.Output().find(c.said), std::string::npos) << wizard.Output();
        if (c.exit_code == 3) {
            EXPECT_NE(wizard.Output().find(kPartialImage), std::string::npos) << wizard.Output();
        }
        EXPECT_EQ(wizard.Output().find(kFinished), std::string::npos) << wizard.Output();
        EXPECT_TRUE(rig.DeviceEndsCleanly(false)) << rig.Transcript();
    }
}

// Once at the wizard's own pace: one-second ticks, the 2-second pause before
// the application part, and the device paced at 115200 baud. A small image
// keeps it short; the run cannot be shorter than its ticks and pause.
TEST(UpgradeRealTimeTest, CompletesAtTheRealPace) {
    UpgradeRig rig(4 * 256);
    ASSERT_TRUE(rig.Ready());
    ASSERT_TRUE(rig.StartDevice({"--baud", "115200"}));

    const auto start = std::chrono::steady_clock::now();
    const int code = rig.RunWizard({"--port", rig.PortLink().string(), "--yes"}, 60s);
    const auto seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    EXPECT_EQ(code, 0) << rig.Transcript();
    EXPECT_NE(rig.WizardOutput().find(kFinished), std::string::npos) << rig.Transcript();
    // Identification, five ticks on the version page, the pause.
    EXPECT_GE(seconds, 7.0) << rig.Transcript();
    EXPECT_TRUE(rig.ReceivedSame("kernel.sbin", "App_700.SBIN"));
    EXPECT_TRUE(rig.ReceivedSame("application.sbin", "App_702.SBIN"));
    EXPECT_TRUE(rig.DeviceEndsCleanly(true)) << rig.Transcript();
}

}  // namespace
}  // namespace tideload::e2e
