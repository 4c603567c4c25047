#include "serial/posix_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "support/posix_pty_pair.h"
#include "support/temp_folder.h"

namespace tideload {
namespace {

using std::chrono::milliseconds;

TEST(DevicePath, NamesBecomePathsUnderDev) {
    struct Case {
        const char* legend;
        const char* name;
        const char* path;
    };
    const Case cases[] = {
        {"USB adapter", "ttyUSB0", "/dev/ttyUSB0"},
        {"CDC ACM device", "ttyACM3", "/dev/ttyACM3"},
        {"pseudo-terminal path taken as is", "/dev/pts/7", "/dev/pts/7"},
        {"by-id path taken as is", "/dev/serial/by-id/usb-X-if00", "/dev/serial/by-id/usb-X-if00"},
        {"relative path taken as is", "serial/by-id/x", "serial/by-id/x"},
        {"empty name opens nothing", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DevicePath(c.name), c.path) << c.legend;
    }
}

TEST(PosixPort, RefusesWhatIsNotATerminal) {
    PosixPort port;
    EXPECT_EQ(port.Open("/dev/null"), ENOTTY);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.Open("/dev/no-such-port"), ENOENT);
    EXPECT_EQ(port.Open(""), ENOENT);
    EXPECT_FALSE(port.IsOpen());
}

TEST(PosixPort, AFailedOpenNamesTheCallThePathAndTheSystemText) {
    const test::TempFolder folder("tideload-not-a-port-");
    folder.Write("plain", "");
    const std::string plain = folder.Folder() + "plain";
    struct Case {
        const char* legend;
        std::string path;
        const char* call;
        int code;
        const char* text;
    };
    const Case cases[] = {
        {"a path that does not exist", "/dev/no-such-port", "open", ENOENT,
         "No such file or directory"},
        {"an empty path", "", "open", ENOENT, "No such file or directory"},
        {"a regular file is no terminal", plain, "tcgetattr", ENOTTY,
         "Inappropriate ioctl for device"},
        {"a character device that is no terminal", "/dev/null", "tcgetattr", ENOTTY,
         "Inappropriate ioctl for device"},
    };
    for (const Case& c : cases) {
        PosixPort port("/nonexistent/tideload-lock-folder");
        EXPECT_EQ(port.Open(c.path), c.code) << c.legend;
        const PortError& error = port.LastError();
        EXPECT_TRUE(error.Failed()) << c.legend;
        EXPECT_EQ(error.call, c.call) << c.legend;
        EXPECT_EQ(error.path, c.path) << c.legend;
        EXPECT_EQ(error.code, c.code) << c.legend;
        EXPECT_EQ(error.text, c.text) << c.legend;
    }
}

TEST(PosixPort, OpensRawAndRestoresTheSettingsOnClose) {
    test::PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    termios before{};
    ASSERT_EQ(::tcgetattr(pty.Master(), &before), 0);
    ASSERT_NE(before.c_lflag & ECHO, 0U) << "a fresh pseudo-terminal echoes";

    PosixPort port;
    ASSERT_EQ(port.Open(pty.Path()), 0);
    termios raw{};
    ASSERT_EQ(::tcgetattr(port.Handle(), &raw), 0);
    EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG), 0U);
    EXPECT_EQ(raw.c_oflag & OPOST, 0U);
    EXPECT_EQ(raw.c_iflag & (ICRNL | IXON | ISTRIP), 0U);
    EXPECT_EQ(raw.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));

    port.Close();
    termios after{};
    ASSERT_EQ(::tcgetattr(pty.Master(), &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
}

TEST(PosixPort, OnlyOneHolderAtATime) {
    test::PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    PosixPort first;
    PosixPort second;
    ASSERT_EQ(first.Open(pty.Path()), 0);
    EXPECT_EQ(second.Open(pty.Path()), EBUSY);
    EXPECT_FALSE(second.IsOpen());
    first.Close();
    EXPECT_EQ(second.Open(pty.Path()), 0);
}

// Without a lock file the terminal itself refuses: open() under TIOCEXCL for
// a process without CAP_SYS_ADMIN, flock for one with it.
TEST(PosixPort, AHeldPortNamesTheCallThatRefusedIt) {
    test::PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    const std::string no_lock_folder = "/nonexistent/tideload-lock-folder";
    PosixPort first(no_lock_folder);
    PosixPort second(no_lock_folder);
    ASSERT_EQ(first.Open(pty.Path()), 0);
    EXPECT_FALSE(first.LastError().Failed());

    const int probe = ::open(pty.Path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    const char* refusing_call = probe < 0 ? "open" : "flock";
    if (probe >= 0) {
        ::close(probe);
    }
    EXPECT_EQ(second.Open(pty.Path()), EBUSY);
    const PortError& error = second.LastError();
    EXPECT_EQ(error.call, refusing_call);
    EXPECT_EQ(error.path, pty.Path());
    EXPECT_EQ(error.code, EBUSY);
    EXPECT_EQ(error.Describe(), std::string(refusing_call) + " " + pty.Path() +
                                    ": Device or resource busy (errno 16)");

    first.Close();
    ASSERT_EQ(second.Open(pty.Path()), 0);
    EXPECT_FALSE(second.LastError().Failed()) << "a successful Open clears the last error";
    EXPECT_EQ(second.LastError().Describe(), "");
}

TEST(PosixPort, APortHeldByAnotherProcessIsBusy) {
    test::PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    int to_parent[2];
    int to_child[2];
    ASSERT_EQ(::pipe(to_parent), 0);
    ASSERT_EQ(::pipe(to_child), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PosixPort held;
        const char opened = held.Open(pty.Path()) == 0 ? 'y' : 'n';
        [[maybe_unused]] ssize_t io = ::write(to_parent[1], &opened, 1);
        char go = 0;
        io = ::read(to_child[0], &go, 1);
        ::_exit(0);
    }
    char opened = 0;
    ASSERT_EQ(::read(to_parent[0], &opened, 1), 1);
    ASSERT_EQ(opened, 'y');

    PosixPort port;
    EXPECT_EQ(port.Open(pty.Path()), EBUSY);

    const char go = 'g';
    ASSERT_EQ(::write(to_child[1], &go, 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(port.Open(pty.Path()), 0) << "free again once the other process ended";
    for (int fd : {to_parent[0], to_parent[1], to_child[0], to_child[1]}) {
        ::close(fd);
    }
}

TEST(FrameControlFlags, EachFrameHasItsTermiosBits) {
    struct Case {
        const char* legend;
        LineParity parity;
        int data_bits;
        int stop_bits;
        tcflag_t expected;
    };
    const Case cases[] = {
        {"8N1", LineParity::None, 8, 1, CS8},
        {"7E1", LineParity::Even, 7, 1, CS7 | PARENB},
        {"7O2", LineParity::Odd, 7, 2, CS7 | PARENB | PARODD | CSTOPB},
        {"8M1 mark parity", LineParity::Mark, 8, 1, CS8 | PARENB | PARODD | CMSPAR},
        {"8S1 space parity", LineParity::Space, 8, 1, CS8 | PARENB | CMSPAR},
        {"5N2", LineParity::None, 5, 2, CS5 | CSTOPB},
        {"6N1", LineParity::None, 6, 1, CS6},
    };
    for (const Case& c : cases) {
        LineSettings settings;
        settings.parity = c.parity;
        settings.data_bits = c.data_bits;
        settings.stop_bits = c.stop_bits;
        std::uint32_t flags = 0;
        ASSERT_TRUE(FrameControlFlags(settings, flags)) << c.legend;
        EXPECT_EQ(flags, c.expected) << c.legend;
    }
    LineSettings four_bits;
    four_bits.data_bits = 4;
    std::uint32_t flags = 0;
    EXPECT_FALSE(FrameControlFlags(four_bits, flags));
}

TEST(PosixPort, AppliesWhatThePseudoTerminalCarriesAndRefusesTheRest) {
    test::PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    PosixPort port;
    ASSERT_EQ(port.Open(pty.Path()), 0);

    LineSettings two_stop;
    two_stop.stop_bits = 2;
    ASSERT_EQ(port.Apply(two_stop), 0);
    termios applied{};
    ASSERT_EQ(::tcgetattr(port.Handle(), &applied), 0);
    EXPECT_NE(applied.c_cflag & CSTOPB, 0U);

    // A pseudo-terminal keeps 8 bits without parity whatever it is told; a
    // setting the driver did not take must not pass for applied.
    LineSettings seven_even;
    seven_even.data_bits = 7;
    seven_even.parity = LineParity::Even;
    EXPECT_EQ(port.Apply(seven_even), EINVAL);
}

TEST(PosixPort, RefusesWhatTermiosCannotDo) {
    test::PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    PosixPort port;
    ASSERT_EQ(port.Open(pty.Path()), 0);
    LineSettings four_bits;
    four_bits.data_bits = 4;
    EXPECT_EQ(port.Apply(four_bits), EINVAL);
    LineSettings three_stop;
    three_stop.stop_bits = 3;
    EXPECT_EQ(port.Apply(three_stop), EINVAL);
    PosixPort closed;
    EXPECT_EQ(closed.Apply(LineSettings{}), EBADF);
}

TEST(PosixPort, ARefusedSettingNamesTheCallAndThePort) {
    test::PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    struct Case {
        const char* legend;
        LineSettings settings;
        const char* call;
        int code;
    };
    const Case cases[] = {
        {"four data bits", {.data_bits = 4}, "tcsetattr", EINVAL},
        {"three stop bits", {.stop_bits = 3}, "tcsetattr", EINVAL},
        {"a parity the pseudo-terminal drops", {.parity = LineParity::Even}, "tcsetattr", EINVAL},
    };
    PosixPort port;
    ASSERT_EQ(port.Open(pty.Path()), 0);
    for (const Case& c : cases) {
        EXPECT_EQ(port.Apply(c.settings), c.code) << c.legend;
        EXPECT_EQ(port.LastError().call, c.call) << c.legend;
        EXPECT_EQ(port.LastError().path, pty.Path()) << c.legend;
        EXPECT_EQ(port.LastError().code, c.code) << c.legend;
    }
    port.Close();
    EXPECT_EQ(port.Apply(LineSettings{}), EBADF);
    EXPECT_EQ(port.LastError().Describe(), "tcgetattr: Bad file descriptor (errno 9)")
        << "a closed port has no path";
}

TEST(PosixPort, SpecialCharactersAndParityCheck) {
    test::PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    PosixPort port;
    ASSERT_EQ(port.Open(pty.Path()), 0);
    LineSettings settings;
    settings.xon_char = 0x21;
    settings.xoff_char = 0x22;
    settings.parity_check = true;
    ASSERT_EQ(port.Apply(settings), 0);
    termios applied{};
    ASSERT_EQ(::tcgetattr(port.Handle(), &applied), 0);
    EXPECT_EQ(applied.c_cc[VSTART], 0x21);
    EXPECT_EQ(applied.c_cc[VSTOP], 0x22);
    EXPECT_NE(applied.c_iflag & INPCK, 0U);
    EXPECT_EQ(applied.c_iflag & (IXON | IXOFF), 0U) << "no software flow control of our own";
}

// A port keeps the settings of the program that used it last. Hardware
// flow control left on holds every byte on a three-wire cable while write()
// reports success, and a parity check left on drops bytes.
TEST(PosixPort, FlowControlAndParityCheckLeftByAnotherProgramAreCleared) {
    test::PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    termios left{};
    ASSERT_EQ(::tcgetattr(pty.Master(), &left), 0);
    left.c_cflag |= CRTSCTS;
    left.c_iflag |= IXON | IXOFF | IXANY | INPCK;
    ASSERT_EQ(::tcsetattr(pty.Master(), TCSANOW, &left), 0);
    ASSERT_EQ(::tcgetattr(pty.Master(), &left), 0);
    ASSERT_NE(left.c_cflag & CRTSCTS, 0U) << "the pseudo-terminal keeps hardware flow control";

    PosixPort port;
    ASSERT_EQ(port.Open(pty.Path()), 0);
    termios opened{};
    ASSERT_EQ(::tcgetattr(port.Handle(), &opened), 0);
    EXPECT_EQ(opened.c_cflag & CRTSCTS, 0U) << "at open";
    EXPECT_EQ(opened.c_iflag & (IXON | IXOFF | IXANY | INPCK), 0U) << "at open";

    ASSERT_EQ(::tcsetattr(port.Handle(), TCSANOW, &left), 0);
    ASSERT_EQ(port.Apply(LineSettings{}), 0);
    termios applied{};
    ASSERT_EQ(::tcgetattr(port.Handle(), &applied), 0);
    EXPECT_EQ(applied.c_cflag & CRTSCTS, 0U) << "after the line settings";
    EXPECT_EQ(applied.c_iflag & (IXON | IXOFF | IXANY | INPCK), 0U) << "after the line settings";

    LineSettings checked;
    checked.parity_check = true;
    ASSERT_EQ(port.Apply(checked), 0);
    ASSERT_EQ(port.Apply(LineSettings{}), 0);
    ASSERT_EQ(::tcgetattr(port.Handle(), &applied), 0);
    EXPECT_EQ(applied.c_iflag & INPCK, 0U) << "a parity check turned off again";
}

TEST(PosixPort, ReadWaitsAtMostItsLimit) {
    test::PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    PosixPort port;
    ASSERT_EQ(port.Open(pty.Path()), 0);
    ASSERT_TRUE(pty.Write({'a', 'b'}));
    std::uint8_t buffer[8] = {};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port.Read(buffer, 8, milliseconds(200)), 2);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, milliseconds(150));
    EXPECT_LT(took, milliseconds(1500));
    EXPECT_EQ(buffer[0], 'a');
    EXPECT_EQ(buffer[1], 'b');
}

TEST(PosixPort, WriteGivesUpWhenNobodyReads) {
    test::PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    PosixPort port;
    ASSERT_EQ(port.Open(pty.Path()), 0);
    std::vector<std::uint8_t> lots(256 * 1024, 0x55);
    const auto start = std::chrono::steady_clock::now();
    const int written = port.Write(lots.data(), static_cast<int>(lots.size()), milliseconds(300));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GT(written, 0);
    EXPECT_LT(written, static_cast<int>(lots.size())) << "the far end never reads";
    EXPECT_LT(took, milliseconds(2000));
    EXPECT_EQ(port.LastError().call, "write");
    EXPECT_EQ(port.LastError().path, pty.Path());
    EXPECT_EQ(port.LastError().code, ETIMEDOUT);
}

TEST(PosixPort, AWriteAfterTheFarEndClosedNamesWrite) {
    test::PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    PosixPort port;
    ASSERT_EQ(port.Open(pty.Path()), 0);
    pty.ReleaseSlave();
    pty.CloseMaster();
    const std::uint8_t byte = 0x55;
    EXPECT_EQ(port.Write(&byte, 1, milliseconds(300)), 0);
    EXPECT_EQ(port.LastError().Describe(),
              "write " + pty.Path() + ": Input/output error (errno 5)");
}

TEST(PosixPort, ReadingToTheLimitIsNoFailure) {
    test::PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    PosixPort port;
    ASSERT_EQ(port.Open(pty.Path()), 0);
    std::uint8_t buffer[4] = {};
    EXPECT_EQ(port.Read(buffer, 4, milliseconds(50)), 0);
    EXPECT_FALSE(port.LastError().Failed()) << port.LastError().Describe();
}

}  // namespace
}  // namespace tideload
