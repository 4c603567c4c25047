#include "serial/comm.h"

#include <gtest/gtest.h>
#include <termios.h>

#include <cerrno>
#include <string>
#include <vector>

#include "support/hand_overs.h"
#include "support/posix_pty_pair.h"

namespace tideload {
namespace {

using std::chrono::milliseconds;

// A block of the size the transfer sends, holding the bytes that a terminal
// would treat specially if it were not raw.
std::vector<std::uint8_t> BinaryBlock(std::size_t size) {
    std::vector<std::uint8_t> block(size);
    for (std::size_t i = 0; i < size; ++i) {
        block[i] = static_cast<std::uint8_t>((i * 7 + 3) & 0xFF);
    }
    const std::uint8_t special[] = {0x00, 0x0A, 0x0D, 0x11, 0x13, 0x03, 0x04, 0x1A, 0x7F, 0xFF};
    for (std::size_t i = 0; i < sizeof special && i * 3 < size; ++i) {
        block[i * 3] = special[i];
    }
    block[size - 1] = 0x0A;
    return block;
}

// Lets the tests look at the descriptor the component opened.
class InspectableComm : public TComm {
  public:
    using TComm::TComm;
    int Fd() const { return port_.Handle(); }
};

std::string ExceptionText(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& error) {
        return error.what();
    }
    return "no exception";
}

class CommTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(pty.Ok());
        comm.SetDeviceName(pty.Path());
    }

    termios Settings() const {
        termios settings{};
        EXPECT_EQ(::tcgetattr(comm.Fd(), &settings), 0);
        return settings;
    }

    test::PtyPair pty;
    InspectableComm comm;
};

TEST(Comm, InitialValues) {
    TComm comm;
    EXPECT_EQ(comm.DeviceName(), "Com2");
    EXPECT_EQ(comm.ReadTimeout(), 1000);
    EXPECT_EQ(comm.WriteTimeout(), 1000);
    EXPECT_EQ(comm.ReadBufSize(), 4096);
    EXPECT_EQ(comm.WriteBufSize(), 2048);
    EXPECT_EQ(comm.SuspendTime(), 5U);
    EXPECT_EQ(comm.MonitorEvents(), AllCommEvents());
    EXPECT_EQ(EventMaskOf(comm.MonitorEvents()), 0x1FFU);
    EXPECT_EQ(comm.BaudRate(), TBaudRate::br9600);
    EXPECT_EQ(comm.Parity(), TParity::paNone);
    EXPECT_EQ(comm.StopBits(), TStopBits::sb10);
    EXPECT_EQ(comm.DataBits(), TDataBits::da8);
    EXPECT_TRUE(comm.Options().none());
    EXPECT_EQ(comm.FlowControl(), TFlowControl::fcDefault);
    EXPECT_EQ(comm.EventChars().XOnChar(), 17);
    EXPECT_EQ(comm.EventChars().XOffChar(), 19);
    EXPECT_EQ(comm.EventChars().ErrorChar(), 0);
    EXPECT_EQ(comm.EventChars().EofChar(), 0);
    EXPECT_EQ(comm.EventChars().EvtChar(), 0);
    EXPECT_FALSE(comm.Connected());
}

TEST(Comm, EventBitsOfTheMonitoredEvents) {
    struct Case {
        const char* legend;
        TCommEventType member;
        std::uint32_t bit;
    };
    const Case cases[] = {
        {"break", TCommEventType::evBreak, 0x0040},
        {"CTS", TCommEventType::evCts, 0x0008},
        {"DSR", TCommEventType::evDsr, 0x0010},
        {"error", TCommEventType::evError, 0x0080},
        {"ring", TCommEventType::evRing, 0x0100},
        {"RLSD", TCommEventType::evRlsd, 0x0020},
        {"rx char", TCommEventType::evRxChar, 0x0001},
        {"rx flag", TCommEventType::evRxFlag, 0x0002},
        {"tx empty", TCommEventType::evTxEmpty, 0x0004},
    };
    for (const Case& c : cases) {
        TCommEventTypes one;
        one.set(static_cast<std::size_t>(c.member));
        EXPECT_EQ(EventMaskOf(one), c.bit) << c.legend;
    }
    EXPECT_EQ(EventMaskOf(TCommEventTypes{}), 0U);
}

TEST(Comm, ABaudRateIsTheNumberInItsName) {
    EXPECT_EQ(BaudRateValue(TBaudRate::br110), 110U);
    EXPECT_EQ(BaudRateValue(TBaudRate::br14400), 14400U);
    EXPECT_EQ(BaudRateValue(TBaudRate::br115200), 115200U);
    EXPECT_EQ(BaudRateValue(TBaudRate::br256000), 256000U);
}

TEST(Comm, OpenFailuresRaiseNothing) {
    TComm comm;
    comm.Open();
    EXPECT_FALSE(comm.Connected()) << "there is no /dev/Com2";
    comm.SetDeviceName("");
    comm.Open();
    EXPECT_FALSE(comm.Connected());
    comm.SetDeviceName("/dev/null");
    comm.Open();
    EXPECT_FALSE(comm.Connected());
    EXPECT_EQ(comm.LastOpenError(), ENOTTY);
}

TEST(Comm, AFailedOpenTellsTheCallAndThePath) {
    struct Case {
        const char* legend;
        const char* name;
        const char* description;
    };
    const Case cases[] = {
        {"a device name that does not exist", "Com2",
         "open /dev/Com2: No such file or directory (errno 2)"},
        {"a device that is no terminal", "/dev/null",
         "tcgetattr /dev/null: Inappropriate ioctl for device (errno 25)"},
    };
    for (const Case& c : cases) {
        TComm comm;
        comm.SetDeviceName(c.name);
        comm.Open();
        EXPECT_FALSE(comm.Connected()) << c.legend;
        const PortError error = comm.LastPortError();
        EXPECT_EQ(error.code, comm.LastOpenError()) << c.legend;
        EXPECT_EQ(error.Describe(), c.description) << c.legend;
    }
}

TEST_F(CommTest, ASuccessfulOpenClearsTheLastPortError) {
    comm.SetDeviceName("/dev/null");
    comm.Open();
    ASSERT_TRUE(comm.LastPortError().Failed());
    comm.SetDeviceName(pty.Path());
    comm.Open();
    ASSERT_TRUE(comm.Connected());
    EXPECT_FALSE(comm.LastPortError().Failed()) << comm.LastPortError().Describe();
    EXPECT_EQ(comm.LastOpenError(), 0);
}

TEST_F(CommTest, OpenCloseAndOpenAgain) {
    comm.Open();
    ASSERT_TRUE(comm.Connected());
    EXPECT_EQ(ExceptionText([&] { comm.Open(); }), "Port already assigned (open) (Error: -1)");
    EXPECT_TRUE(comm.Connected());
    EXPECT_EQ(comm.Write("ok", 2), 2) << "the first opening keeps working";
    EXPECT_EQ(pty.Read(2), (std::vector<std::uint8_t>{'o', 'k'}));

    comm.Close();
    EXPECT_FALSE(comm.Connected());
    comm.Close();
    EXPECT_FALSE(comm.Connected());

    comm.Open();
    ASSERT_TRUE(comm.Connected());
    EXPECT_EQ(comm.Write("again", 5), 5);
    EXPECT_EQ(pty.Read(5).size(), 5U);
}

TEST_F(CommTest, ReadAndWriteOnAClosedPortGiveMinusOne) {
    char buffer[4] = {};
    EXPECT_EQ(comm.Read(buffer, 4), -1);
    EXPECT_EQ(comm.Write("x", 1), -1);
    comm.Open();
    ASSERT_TRUE(comm.Connected());
    EXPECT_EQ(comm.Read(buffer, 0), 0);
    comm.Close();
    EXPECT_EQ(comm.Read(buffer, 4), -1);
    EXPECT_EQ(comm.Write("x", 1), -1);
}

// A write that finds the far end gone reports its code and loses the line,
// with the call that told it; a write that merely met its time limit does
// not, and a new opening starts clean.
TEST_F(CommTest, AWriteThatFindsTheLineGoneReportsItsCodeAndLosesTheLine) {
    comm.SetBaudRate(TBaudRate::br256000);
    comm.Open();
    ASSERT_TRUE(comm.Connected());
    EXPECT_EQ(comm.Write("ok", 2), 2);
    EXPECT_EQ(comm.LastTransferError(), 0);
    EXPECT_FALSE(comm.LineLost());

    const std::size_t filler = pty.FillTowardsMaster();
    ASSERT_GT(filler, 0u);
    const std::vector<std::uint8_t> text(8192, 'z');
    EXPECT_LT(comm.Write(text.data(), static_cast<std::int32_t>(text.size())), 8192);
    EXPECT_EQ(comm.LastTransferError(), ETIMEDOUT);
    EXPECT_FALSE(comm.LineLost()) << "a full queue is no lost line";

    pty.ReleaseSlave();
    pty.CloseMaster();
    EXPECT_EQ(comm.Write("x", 1), 0);
    EXPECT_EQ(comm.LastTransferError(), EIO);
    EXPECT_TRUE(comm.LineLost());
    EXPECT_EQ(comm.LastPortError().Describe(),
              "write " + pty.Path() + ": Input/output error (errno 5)");
    EXPECT_TRUE(comm.CheckLine()) << "the driver too says the far end is gone";

    comm.Close();
    EXPECT_FALSE(comm.LineLost());
}

TEST_F(CommTest, ARemovalTheSystemReportsLosesTheLineOfTheOpenPortOnly) {
    comm.DeviceRemoved();
    EXPECT_FALSE(comm.LineLost()) << "no port is open";
    comm.Open();
    ASSERT_TRUE(comm.Connected());
    EXPECT_FALSE(comm.CheckLine()) << "the far end is still there";
    comm.DeviceRemoved();
    EXPECT_TRUE(comm.LineLost());
    EXPECT_EQ(comm.LastPortError().Describe(),
              "udev remove " + pty.Path() + ": No such device (errno 19)");
    comm.Close();
    comm.Open();
    ASSERT_TRUE(comm.Connected());
    EXPECT_FALSE(comm.LineLost()) << "a new opening starts clean";
}

TEST_F(CommTest, ASecondComponentCannotTakeAnOpenPort) {
    comm.Open();
    ASSERT_TRUE(comm.Connected());
    TComm other;
    other.SetDeviceName(pty.Path());
    other.Open();
    EXPECT_FALSE(other.Connected());
    EXPECT_EQ(other.LastOpenError(), EBUSY);
    comm.Close();
    other.Open();
    EXPECT_TRUE(other.Connected());
}

TEST_F(CommTest, SettingsTakenOnlyWhileClosedStayWhileOpen) {
    comm.Open();
    ASSERT_TRUE(comm.Connected());
    const std::string path = comm.DeviceName();
    comm.SetDeviceName("ttyUSB9");
    comm.SetReadBufSize(10);
    comm.SetWriteBufSize(20);
    comm.SetSuspendTime(30);
    comm.SetMonitorEvents(TCommEventTypes{});
    EXPECT_EQ(comm.DeviceName(), path);
    EXPECT_EQ(comm.ReadBufSize(), 4096);
    EXPECT_EQ(comm.WriteBufSize(), 2048);
    EXPECT_EQ(comm.SuspendTime(), 5U);
    EXPECT_EQ(comm.MonitorEvents(), AllCommEvents());

    comm.Close();
    comm.SetReadBufSize(10);
    comm.SetSuspendTime(30);
    comm.SetMonitorEvents(TCommEventTypes{});
    EXPECT_EQ(comm.ReadBufSize(), 10);
    EXPECT_EQ(comm.SuspendTime(), 30U);
    EXPECT_TRUE(comm.MonitorEvents().none());
    comm.SetDeviceName("ttyUSB9");
    EXPECT_EQ(comm.DeviceName(), "ttyUSB9");
}

TEST_F(CommTest, RateChangeAppliesAtOnceOnAnOpenPort) {
    comm.Open();
    ASSERT_TRUE(comm.Connected());
    termios now = Settings();
    EXPECT_EQ(::cfgetospeed(&now), static_cast<speed_t>(B9600));
    comm.SetBaudRate(TBaudRate::br115200);
    now = Settings();
    EXPECT_EQ(::cfgetospeed(&now), static_cast<speed_t>(B115200));
}

TEST_F(CommTest, SettingTheSameRateDoesNotTouchThePort) {
    comm.Open();
    ASSERT_TRUE(comm.Connected());
    termios changed = Settings();
    ASSERT_EQ(::cfsetospeed(&changed, B300), 0);
    ASSERT_EQ(::cfsetispeed(&changed, B300), 0);
    ASSERT_EQ(::tcsetattr(comm.Fd(), TCSANOW, &changed), 0);
    comm.SetBaudRate(TBaudRate::br9600);
    termios now = Settings();
    EXPECT_EQ(::cfgetospeed(&now), static_cast<speed_t>(B300));
}

TEST_F(CommTest, RateChangedWhileClosedIsAppliedByTheNextOpen) {
    comm.SetBaudRate(TBaudRate::br57600);
    EXPECT_EQ(comm.BaudRate(), TBaudRate::br57600);
    comm.Open();
    ASSERT_TRUE(comm.Connected());
    termios now = Settings();
    EXPECT_EQ(::cfgetospeed(&now), static_cast<speed_t>(B57600));
}

TEST_F(CommTest, EveryRateOfTheEnumerationCanBeSet) {
    comm.Open();
    ASSERT_TRUE(comm.Connected());
    for (int i = 0; i <= static_cast<int>(TBaudRate::br256000); ++i) {
        const auto rate = static_cast<TBaudRate>(i);
        EXPECT_NO_THROW(comm.SetBaudRate(rate)) << BaudRateValue(rate);
        termios now = Settings();
        const speed_t code = ::cfgetospeed(&now);
        const bool custom = rate == TBaudRate::br14400 || rate == TBaudRate::br56000 ||
                            rate == TBaudRate::br128000 || rate == TBaudRate::br256000;
        // A rate without a B-constant reads back as the kernel's "other"
        // code, which has the value of CBAUDEX.
        EXPECT_EQ(code == static_cast<speed_t>(CBAUDEX), custom) << BaudRateValue(rate);
    }
}

TEST_F(CommTest, StopBitsAndParityCheckReachTheDriver) {
    comm.Open();
    ASSERT_TRUE(comm.Connected());
    comm.SetStopBits(TStopBits::sb15);
    termios now = Settings();
    EXPECT_NE(now.c_cflag & CSTOPB, 0U) << "one and a half stop bits become two";
    comm.SetStopBits(TStopBits::sb10);
    now = Settings();
    EXPECT_EQ(now.c_cflag & CSTOPB, 0U);
    TCommOptions check;
    check.set(static_cast<std::size_t>(TCommOption::coParityCheck));
    comm.SetOptions(check);
    now = Settings();
    EXPECT_NE(now.c_iflag & INPCK, 0U);
}

TEST_F(CommTest, AParityThePortCannotCarryRaises) {
    comm.Open();
    ASSERT_TRUE(comm.Connected());
    const std::string refused =
        "Error updating DataControlBlock (Error: " + std::to_string(EINVAL) + ")";
    for (TParity parity : {TParity::paOdd, TParity::paEven, TParity::paMark, TParity::paSpace}) {
        EXPECT_EQ(ExceptionText([&] { comm.SetParity(parity); }), refused)
            << static_cast<int>(parity);
    }
    EXPECT_EQ(ExceptionText([&] { comm.SetParity(TParity::paNone); }), "no exception");
}

TEST_F(CommTest, ARefusedSettingRaisesWithTheErrorCode) {
    comm.Open();
    ASSERT_TRUE(comm.Connected());
    EXPECT_EQ(ExceptionText([&] { comm.SetDataBits(TDataBits::da4); }),
              "Error updating DataControlBlock (Error: " + std::to_string(EINVAL) + ")");
    EXPECT_EQ(comm.DataBits(), TDataBits::da4) << "the value is stored all the same";
    EXPECT_TRUE(comm.Connected());
    comm.SetDataBits(TDataBits::da8);
    EXPECT_EQ(comm.Write("ok", 2), 2) << "the lock was released";
}

TEST_F(CommTest, ARefusedSettingDuringOpenLeavesThePortOpenWithoutEvents) {
    comm.SetDataBits(TDataBits::da4);
    EXPECT_EQ(ExceptionText([&] { comm.Open(); }),
              "Error updating DataControlBlock (Error: " + std::to_string(EINVAL) + ")");
    EXPECT_TRUE(comm.Connected());
    int calls = 0;
    comm.OnRxChar = [&](TObject*, std::uint32_t) { ++calls; };
    ASSERT_TRUE(pty.Write({'a'}));
    test::PumpFor(milliseconds(200));
    EXPECT_EQ(calls, 0) << "no event thread";
    comm.Close();
    EXPECT_FALSE(comm.Connected());
}

TEST_F(CommTest, EventCharactersApplyAtOnceAndAssignCopiesOnly) {
    comm.Open();
    ASSERT_TRUE(comm.Connected());
    comm.EventChars().SetXOnChar(0x01);
    comm.EventChars().SetXOffChar(0x02);
    termios now = Settings();
    EXPECT_EQ(now.c_cc[VSTART], 0x01);
    EXPECT_EQ(now.c_cc[VSTOP], 0x02);

    TCommEventChars source(nullptr);
    source.SetXOnChar(0x05);
    source.SetEvtChar('\n');
    comm.EventChars().Assign(source);
    EXPECT_EQ(comm.EventChars().XOnChar(), 0x05);
    EXPECT_EQ(comm.EventChars().EvtChar(), '\n');
    EXPECT_EQ(comm.EventChars().XOffChar(), 19);
    now = Settings();
    EXPECT_EQ(now.c_cc[VSTART], 0x01) << "Assign applies nothing";

    TComm other;
    EXPECT_THROW(comm.EventChars().Assign(other), Exception);
}

class BinaryBlockTest : public CommTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(BinaryBlockTest, ArrivesUnchangedBothWays) {
    comm.SetBaudRate(TBaudRate::br115200);
    comm.Open();
    ASSERT_TRUE(comm.Connected());
    const std::vector<std::uint8_t> block = BinaryBlock(GetParam());

    const int size = static_cast<int>(block.size());
    EXPECT_EQ(comm.Write(block.data(), size), size);
    EXPECT_EQ(pty.Read(block.size()), block);

    std::vector<std::uint8_t> received;
    comm.OnRxChar = [&](TObject* sender, std::uint32_t count) {
        EXPECT_EQ(sender, &comm);
        std::vector<std::uint8_t> chunk(count);
        const int got = comm.Read(chunk.data(), static_cast<std::int32_t>(count));
        ASSERT_EQ(got, static_cast<int>(count));
        received.insert(received.end(), chunk.begin(), chunk.end());
    };
    ASSERT_TRUE(pty.Write(block));
    EXPECT_TRUE(test::PumpUntil([&] { return received.size() >= block.size(); }));
    EXPECT_EQ(received, block);
}

INSTANTIATE_TEST_SUITE_P(TransferBlocks, BinaryBlockTest, ::testing::Values(263U, 264U, 4000U));

}  // namespace
}  // namespace tideload
