#include "tidesim/pty_link.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace tideload::sim {
namespace {

std::string ReadAvailable(int fd, std::size_t wanted) {
    std::string bytes;
    while (bytes.size() < wanted) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 2000) != 1) {
            break;
        }
        char buffer[256];
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count <= 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return bytes;
}

TEST(PtyLinkTest, PassesCrLfAndBinaryBytesUnchangedBothWays) {
    std::string error;
    std::optional<PtyLink> link = PtyLink::Open(error);
    ASSERT_TRUE(link) << error;
    const int host = ::open(link->SlavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(host, 0);
    // No echo, no LF -> CR LF, no CR -> LF, no signals from control bytes.
    const std::string bytes("line\r\n\n\r\x03\x1A\x7F\x00\xFF", 13);
    ASSERT_EQ(::write(link->Master(), bytes.data(), bytes.size()), 13);
    EXPECT_EQ(ReadAvailable(host, bytes.size()), bytes);
    ASSERT_EQ(::write(host, bytes.data(), bytes.size()), 13);
    EXPECT_EQ(ReadAvailable(link->Master(), bytes.size()), bytes);
    ::close(host);
}

TEST(PtyLinkTest, CountsWhatTheHostHasNotRead) {
    std::string error;
    std::optional<PtyLink> link = PtyLink::Open(error);
    ASSERT_TRUE(link) << error;
    EXPECT_EQ(link->UnreadByHost(), 0u);
    ASSERT_EQ(::write(link->Master(), "0123456789", 10), 10);
    for (int i = 0; i < 100 && link->UnreadByHost() != 10; ++i) {
        ::usleep(1000);
    }
    EXPECT_EQ(link->UnreadByHost(), 10u);
}

TEST(PtyLinkTest, HostSeesTheHangUpWhenTheLinkCloses) {
    std::string error;
    std::optional<PtyLink> link = PtyLink::Open(error);
    ASSERT_TRUE(link) << error;
    const int host = ::open(link->SlavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(host, 0);
    link->Close();
    EXPECT_FALSE(link->IsOpen());
    pollfd p{host, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 2000), 1);
    EXPECT_NE(p.revents & (POLLHUP | POLLERR), 0);
    ::close(host);
}

TEST(PtyLinkTest, SymlinkNamesTheSlaveAndGoesWithTheLink) {
    const std::string path = "/tmp/tidesim-link-test-" + std::to_string(::getpid());
    std::string error;
    {
        std::optional<PtyLink> link = PtyLink::Open(error);
        ASSERT_TRUE(link) << error;
        ASSERT_EQ(::symlink("/dev/null", path.c_str()), 0);  // a stale link is replaced
        ASSERT_TRUE(link->MakeSymlink(path, error)) << error;
        EXPECT_EQ(std::filesystem::read_symlink(path), link->SlavePath());
        PtyLink moved = std::move(*link);
        link.reset();
        EXPECT_TRUE(std::filesystem::is_symlink(path)) << "moving keeps the link";
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path)));
}

TEST(PtyLinkTest, RefusesToReplaceAFileThatIsNoLink) {
    const std::string path = "/tmp/tidesim-link-file-" + std::to_string(::getpid());
    const int file = ::open(path.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(file, 0);
    ::close(file);
    std::string error;
    std::optional<PtyLink> link = PtyLink::Open(error);
    ASSERT_TRUE(link) << error;
    EXPECT_FALSE(link->MakeSymlink(path, error));
    EXPECT_EQ(error, "link " + path + ": exists and is not a symbolic link");
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
    ::unlink(path.c_str());
}

}  // namespace
}  // namespace tideload::sim
