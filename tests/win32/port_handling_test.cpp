// The window's ports under wine: a system slow to list them leaves the
// window answering, and the removal of the open port during a transfer ends
// the run at once (when scripts/wine-window-tests names a slow device).

#include "window_driver.h"

#include <gtest/gtest.h>

#include <dbt.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "support/gated_port_discovery.h"
#include "vcl/win32_utf16.h"

namespace tideload::test {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// The system takes three seconds to list its ports. Another thread asks the
// window with SendMessageTimeout (500 ms) meanwhile, as Windows does before
// it calls a window "Not Responding": every probe is answered.
TEST(SlowPortListingWindowTest, TheWindowAnswersWhileThePortsAreListed) {
    GatedPortDiscovery ports({"COM3"}, std::chrono::seconds(3));
    WindowDriver driver(EditionFirmware, &ports);
    HWND window = driver.Handle();
    std::atomic<bool> probing{true};
    std::atomic<bool> listingSeen{false};
    std::atomic<int> answered{0};
    std::atomic<int> unanswered{0};
    std::atomic<long long> slowestMs{0};
    std::thread prober([&] {
        // The form asks for the list at its second tick.
        const auto giveUp = Clock::now() + std::chrono::seconds(10);
        while (ports.Waiting() == 0 && Clock::now() < giveUp) {
            std::this_thread::sleep_for(milliseconds(5));
        }
        listingSeen = ports.Waiting() == 1;
        const auto until = Clock::now() + milliseconds(1500);
        while (listingSeen && Clock::now() < until) {
            const auto sent = Clock::now();
            DWORD_PTR result = 0;
            if (::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 500, &result) != 0) {
                ++answered;
            } else {
                ++unanswered;
            }
            const long long took =
                std::chrono::duration_cast<milliseconds>(Clock::now() - sent).count();
            slowestMs = std::max(slowestMs.load(), took);
            std::this_thread::sleep_for(milliseconds(50));
        }
        probing = false;
    });
    const bool probed = driver.PumpUntil([&] { return !probing; }, milliseconds(15000));
    prober.join();
    ASSERT_TRUE(probed);
    ASSERT_TRUE(listingSeen) << "the form did not ask for its port list";
    EXPECT_EQ(ports.Listed(), 0) << "the probes ran while the ports were being listed";
    EXPECT_GE(answered.load(), 10);
    EXPECT_EQ(unanswered.load(), 0);
    EXPECT_LT(slowestMs.load(), 500);

    ports.Open();
    TForm1& form = driver.Form();
    ASSERT_TRUE(driver.PumpUntil([&] { return !form.PortListPending(); }, milliseconds(5000)));
    EXPECT_EQ(form.cbxComPort.Items(), std::vector<std::string>{"COM3"});
}

// The broadcast of a port's removal as the system sends it to a Unicode
// window: the header and the port's name.
struct PortBroadcast {
    DEV_BROADCAST_PORT_W port;
    wchar_t room[16];
};

PortBroadcast RemovalOf(const std::string& name) {
    PortBroadcast broadcast{};
    const std::wstring wide = Utf16(name);
    broadcast.port.dbcp_size = static_cast<DWORD>(offsetof(DEV_BROADCAST_PORT_W, dbcp_name) +
                                                  (wide.size() + 1) * sizeof(wchar_t));
    broadcast.port.dbcp_devicetype = DBT_DEVTYP_PORT;
    std::memcpy(broadcast.port.dbcp_name, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
    return broadcast;
}

// The open port's device is removed during the transfer: the run ends
// within a second with the words for a lost line, not when the stall watch
// runs out (50 s unscaled).
TEST(PortRemovalWindowTest, ARemovalDuringTheTransferEndsTheRunWithinASecond) {
    const char* port = std::getenv("TIDELOAD_WINE_SLOW_PORT");
    const char* package = std::getenv("TIDELOAD_WINE_PACKAGE");
    if (port == nullptr || package == nullptr) {
        GTEST_SKIP() << "TIDELOAD_WINE_SLOW_PORT and TIDELOAD_WINE_PACKAGE name no device";
    }
    constexpr milliseconds kRunLimit{30000};
    WindowDriver driver(EditionFirmware);
    TForm1& form = driver.Form();
    form.ProgramFolder = std::string(package) + '\\';
    ASSERT_TRUE(driver.RunToVersionPage(port, kRunLimit));
    driver.Click(form.SpeedButtonFrmVerWantToContinueYes);
    ASSERT_TRUE(driver.PumpUntil(
        [&] {
            return form.Stage == StageTransfer && form.BlockNumber >= 3 &&
                   !form.Engine().DeviceProgramming();
        },
        kRunLimit))
        << driver.Boxes().Transcript() << "status: " << form.lblUpgradeStatus.Caption();

    PortBroadcast removal = RemovalOf(port);
    std::atomic<long long> seenAfterMs{-1};
    const auto sent = Clock::now();
    driver.Boxes().AnswerNext(IDOK, [&] {
        if (seenAfterMs < 0) {
            seenAfterMs = std::chrono::duration_cast<milliseconds>(Clock::now() - sent).count();
        }
        return true;
    });
    ::SendMessageW(driver.Handle(), WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE,
                   reinterpret_cast<LPARAM>(&removal));
    ASSERT_TRUE(driver.PumpUntil([&] { return driver.Boxes().Count() == 1; }, milliseconds(5000)))
        << driver.Boxes().Transcript();
    EXPECT_GE(seenAfterMs.load(), 0);
    EXPECT_LE(seenAfterMs.load(), 1000);
    EXPECT_EQ(driver.Boxes().Last().text, form.CableMessage);
    EXPECT_EQ(driver.Boxes().Last().caption, "Error");
    EXPECT_EQ(form.Stage, StageIdle);
    EXPECT_FALSE(form.Comm->Connected());
    EXPECT_EQ(form.PageControlFirmwareUpgradeStage.ActivePage(), &form.TabSheetStart);
    EXPECT_EQ(form.Record().portFailure.call, "DBT_DEVICEREMOVECOMPLETE");
    EXPECT_TRUE(form.Record().outcome.firstBlockSent);
}

}  // namespace
}  // namespace tideload::test
