#include "serial/posix_uucp_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "serial/posix_port.h"
#include "support/posix_paused_process.h"
#include "support/posix_pty_pair.h"
#include "support/temp_folder.h"

namespace tideload {
namespace {

namespace fs = std::filesystem;

// The id of a process that has ended.
pid_t DeadProcess() {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::_exit(0);
    }
    ::waitpid(pid, nullptr, 0);
    return pid;
}

std::string LockText(pid_t pid) {
    char text[16];
    std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(pid));
    return text;
}

std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

TEST(UucpLockName, NamesTheDeviceFileBehindThePath) {
    test::PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    const std::string device = fs::path(pty.Path()).filename().string();
    test::TempFolder links("tideload-lock-");
    const std::string link = links.Folder() + "usb-Adapter_1234-if00-port0";
    fs::create_symlink(pty.Path(), link);

    EXPECT_EQ(UucpLockName(pty.Path()), "LCK.." + device);
    EXPECT_EQ(UucpLockName(link), "LCK.." + device) << "a by-id link locks its device";
    EXPECT_EQ(UucpLockName("/dev/no-such-port"), "");
}

struct LeftLock {
    const char* legend;
    enum class Owner { None, Live, Dead, Garbled } owner;
    int expected_open;
    bool lock_kept;  // the file found is still there, untouched
};

class PortLockTest : public ::testing::TestWithParam<LeftLock> {};

TEST_P(PortLockTest, HonoursALiveLockAndClearsAStaleOne) {
    const LeftLock& c = GetParam();
    test::PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    test::TempFolder folder("tideload-lock-");
    ASSERT_FALSE(folder.Path().empty());
    const std::string lock_path = folder.Folder() + UucpLockName(pty.Path());
    test::PausedProcess live;
    std::string left;
    switch (c.owner) {
        case LeftLock::Owner::None:
            break;
        case LeftLock::Owner::Live:
            left = LockText(live.Pid());
            break;
        case LeftLock::Owner::Dead:
            left = LockText(DeadProcess());
            break;
        case LeftLock::Owner::Garbled:
            left = "\x01\x02";
            break;
    }
    if (!left.empty()) {
        WriteFile(lock_path, left);
    }

    const std::string refused = "lock file " + lock_path + ": Device or resource busy (errno 16)";
    PosixPort port(folder.Path().string());
    EXPECT_EQ(port.Open(pty.Path()), c.expected_open) << c.legend;
    if (c.lock_kept) {
        EXPECT_EQ(ReadFile(lock_path), left) << c.legend;
        EXPECT_EQ(port.LockHolder(), live.Pid()) << c.legend;
        EXPECT_FALSE(port.IsOpen());
        EXPECT_EQ(port.LastError().Describe(), refused) << c.legend;
        return;
    }
    EXPECT_EQ(ReadFile(lock_path), LockText(::getpid())) << c.legend << ": ours while open";
    PosixPort second(folder.Path().string());
    EXPECT_EQ(second.Open(pty.Path()), EBUSY) << c.legend;
    EXPECT_EQ(second.LastError().Describe(), refused) << c.legend;
    port.Close();
    EXPECT_FALSE(fs::exists(lock_path)) << c.legend << ": removed on close";
}

INSTANTIATE_TEST_SUITE_P(
    LeftLocks, PortLockTest,
    ::testing::Values(LeftLock{"no lock", LeftLock::Owner::None, 0, false},
                      LeftLock{"lock of a live process", LeftLock::Owner::Live, EBUSY, true},
                      LeftLock{"lock of a process that ended", LeftLock::Owner::Dead, 0, false},
                      LeftLock{"lock without a process id", LeftLock::Owner::Garbled, 0, false}),
    [](const auto& param) { return std::to_string(param.index); });

TEST(PortLock, ALockTakenThroughALinkKeepsOutTheDeviceName) {
    test::PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    test::TempFolder folder("tideload-lock-");
    const std::string link = folder.Folder() + "by-id-port";
    fs::create_symlink(pty.Path(), link);
    PosixPort first(folder.Path().string());
    ASSERT_EQ(first.Open(link), 0);
    EXPECT_TRUE(fs::exists(folder.Folder() + UucpLockName(pty.Path())));
}

TEST(PortLock, WithoutAWritableLockFolderThePortStillOpens) {
    test::PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    PosixPort port("/nonexistent/tideload-lock-folder");
    EXPECT_EQ(port.Open(pty.Path()), 0);
    EXPECT_TRUE(port.IsOpen());
}

TEST(PortLock, AFailedOpenLeavesNoLock) {
    test::TempFolder folder("tideload-lock-");
    PosixPort port(folder.Path().string());
    EXPECT_EQ(port.Open("/dev/null"), ENOTTY);
    EXPECT_TRUE(fs::is_empty(folder.Path()));
}

}  // namespace
}  // namespace tideload
