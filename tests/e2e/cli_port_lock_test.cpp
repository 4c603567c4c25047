// A port whose UUCP lock file names a running program (a terminal program
// the technician left open) is refused by tideload-cli, which says who holds
// it. Runs where the system's lock folder may be written.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "serial/posix_uucp_lock.h"
#include "upgrade_rig.h"

namespace tideload::e2e {
namespace {

using namespace std::chrono_literals;

TEST(CliPortLock, APortLockedByARunningProgramIsRefusedAndItsHolderNamed) {
    const std::string folder = SystemLockFolder();
    if (::access(folder.c_str(), W_OK) != 0) {
        GTEST_SKIP() << "the lock folder " << folder << " cannot be written here";
    }
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string path = ::ptsname(master);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        ::pause();
        ::_exit(0);
    }
    const std::string lock = folder + "/" + UucpLockName(path);
    char text[16];
    std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(holder));
    std::ofstream(lock) << text;

    UpgradeRig rig(256);
    ASSERT_TRUE(rig.Ready());
    const int code = rig.RunWizard({"--port", path, "--time-scale", "0.05", "--yes"}, 30s);
    const std::string output = rig.WizardOutput();

    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    EXPECT_EQ(code, 1) << output;
    EXPECT_NE(output.find("Serial port open error! Please check!"), std::string::npos) << output;
    EXPECT_NE(output.find("hint: another program holds the port (process " +
                          std::to_string(holder) + ", by its lock file)"),
              std::string::npos)
        << output;
    std::error_code ignored;
    EXPECT_TRUE(std::filesystem::remove(lock, ignored)) << "the holder's lock is left alone";
    ::close(master);
}

}  // namespace
}  // namespace tideload::e2e
