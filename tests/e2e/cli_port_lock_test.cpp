// A port whose UUCP lock file names a running program (a terminal program
// the technician left open) is refused by tideload-cli, which says who holds
// it. Runs where the system's lock folder may be written.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "serial/posix_uucp_lock.h"
#include "support/posix_paused_process.h"
#include "support/posix_pty_pair.h"
#include "upgrade_rig.h"

namespace tideload::e2e {
namespace {

using namespace std::chrono_literals;

TEST(CliPortLock, APortLockedByARunningProgramIsRefusedAndItsHolderNamed) {
    const std::string folder = SystemLockFolder();
    if (::access(folder.c_str(), W_OK) != 0) {
        GTEST_SKIP() << "the lock folder " << folder << " cannot be written here";
    }
    test::PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    pty.ReleaseSlave();
    const std::string path = pty.Path();
    const test::PausedProcess holder;
    ASSERT_GE(holder.Pid(), 0);
    const std::string lock = folder + "/" + UucpLockName(path);
    char text[16];
    std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(holder.Pid()));
    std::ofstream(lock) << text;

    UpgradeRig rig(256);
    ASSERT_TRUE(rig.Ready());
    const int code = rig.RunWizard({"--port", path, "--time-scale", "0.05", "--yes"}, 30s);
    const std::string output = rig.WizardOutput();

    EXPECT_EQ(code, 1) << output;
    EXPECT_NE(output.find("Serial port open error! Please check!"), std::string::npos) << output;
    EXPECT_NE(output.find("hint: another program holds the port (process " +
                          std::to_string(holder.Pid()) + ", by its lock file)"),
              std::string::npos)
        << output;
    std::error_code ignored;
    EXPECT_TRUE(std::filesystem::remove(lock, ignored)) << "the holder's lock is left alone";
}

}  // namespace
}  // namespace tideload::e2e
