// The serial component on its Windows backend, run under wine. The test run
// links two COM ports back to back (TIDELOAD_TEST_PORT and
// TIDELOAD_TEST_FAR_PORT, two pseudo-terminals joined by socat); the test
// plays the far end on the second. Without them only the cases that need no
// port run.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "serial/comm.h"
#include "support/hand_overs.h"
#include "vcl/exception.h"

#include <windows.h>

namespace tideload {
namespace {

using namespace std::chrono_literals;
using test::PumpUntil;

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string ExceptionText(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& error) {
        return error.what();
    }
    return "no exception";
}

// Lets the tests look at the handle the component opened.
class InspectableComm : public TComm {
  public:
    using TComm::TComm;
    HANDLE Handle() const { return static_cast<HANDLE>(port_.Handle()); }
    DCB Block() const {
        DCB block{};
        block.DCBlength = sizeof block;
        EXPECT_TRUE(::GetCommState(Handle(), &block));
        return block;
    }
};

class Win32CommTest : public ::testing::Test {
  protected:
    void SetUp() override {
        port_name = Environment("TIDELOAD_TEST_PORT");
        far_name = Environment("TIDELOAD_TEST_FAR_PORT");
        if (port_name.empty() || far_name.empty()) {
            GTEST_SKIP()
                << "TIDELOAD_TEST_PORT and TIDELOAD_TEST_FAR_PORT name no linked COM ports";
        }
        comm.SetDeviceName(port_name);
        comm.SetBaudRate(TBaudRate::br115200);
        far_end.SetDeviceName(far_name);
        far_end.SetBaudRate(TBaudRate::br115200);
    }

    std::string port_name;
    std::string far_name;
    InspectableComm comm;
    TComm far_end;
};

TEST(Win32PortNames, ComNamesAndBareNumbersOpenThroughTheDevicePrefix) {
    struct Case {
        const char* legend;
        const char* name;
        int number;
        const char* path;
    };
    const Case cases[] = {
        {"upper case", "COM5", 5, "\\\\.\\COM5"},
        {"lower case", "com7", 7, "\\\\.\\COM7"},
        {"two digits need the prefix", "COM10", 10, "\\\\.\\COM10"},
        {"a bare number", "12", 12, "\\\\.\\COM12"},
        {"the highest port", "COM256", 256, "\\\\.\\COM256"},
        {"past the highest port", "COM257", 0, "COM257"},
        {"port 0 does not exist", "COM0", 0, "COM0"},
        {"a leading zero is no port number", "COM05", 0, "COM05"},
        {"a path is kept", "\\\\.\\COM3", 0, "\\\\.\\COM3"},
        {"trailing text", "COM3x", 0, "COM3x"},
        {"empty stays empty", "", 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ComPortNumber(c.name), c.number) << c.legend;
        EXPECT_EQ(DevicePath(c.name), c.path) << c.legend;
    }
}

TEST(Win32Comm, OpenFailuresRaiseNothing) {
    TComm comm;
    for (const char* name : {"", "COM255", "Z:\\no\\such\\port"}) {
        comm.SetDeviceName(name);
        EXPECT_NO_THROW(comm.Open()) << name;
        EXPECT_FALSE(comm.Connected()) << name;
        EXPECT_NE(comm.LastOpenError(), 0) << name;
    }
}

TEST(Win32Comm, AFileIsNoPort) {
    const std::string path = Environment("TEMP") + "\\tideload-not-a-port.txt";
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ::CloseHandle(file);
    TComm comm;
    comm.SetDeviceName(path);
    comm.Open();
    EXPECT_FALSE(comm.Connected());
    const PortError error = comm.LastPortError();
    EXPECT_EQ(error.call, "SetCommMask") << "the file opened; the port calls refused it";
    EXPECT_EQ(error.path, path);
    EXPECT_EQ(error.code, comm.LastOpenError());
    ::DeleteFileA(path.c_str());
}

TEST(Win32Comm, AFailedOpenNamesCreateFileAndThePath) {
    struct Case {
        const char* legend;
        const char* name;
        const char* path;
        int code;
    };
    const Case cases[] = {
        {"a COM port that does not exist", "COM255", "\\\\.\\COM255", ERROR_FILE_NOT_FOUND},
        {"a path that does not exist", "Z:\\no\\such\\port", "Z:\\no\\such\\port",
         ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        TComm comm;
        comm.SetDeviceName(c.name);
        comm.Open();
        const PortError error = comm.LastPortError();
        EXPECT_EQ(error.call, "CreateFileW") << c.legend;
        EXPECT_EQ(error.path, c.path) << c.legend;
        EXPECT_EQ(error.code, c.code) << c.legend;
        EXPECT_EQ(error.code, comm.LastOpenError()) << c.legend;
        EXPECT_EQ(error.text, SystemErrorText(c.code)) << c.legend;
    }
}

TEST_F(Win32CommTest, OpenCloseAndOpenAgain) {
    comm.Open();
    ASSERT_TRUE(comm.Connected());
    EXPECT_EQ(comm.LastOpenError(), 0);
    EXPECT_FALSE(comm.LastPortError().Failed());
    EXPECT_EQ(ExceptionText([&] { comm.Open(); }), "Port already assigned (open) (Error: -1)");
    EXPECT_TRUE(comm.Connected());
    comm.Close();
    EXPECT_FALSE(comm.Connected());
    comm.Close();
    comm.Open();
    EXPECT_TRUE(comm.Connected());
}

// Windows answers four data bits with ERROR_INVALID_PARAMETER, wine with
// ERROR_NOT_SUPPORTED; either way the exception and the record agree.
TEST_F(Win32CommTest, ARefusedSettingNamesSetCommStateAndThePort) {
    comm.Open();
    ASSERT_TRUE(comm.Connected());
    const std::string raised = ExceptionText([&] { comm.SetDataBits(TDataBits::da4); });
    const PortError error = comm.LastPortError();
    EXPECT_EQ(error.call, "SetCommState");
    EXPECT_EQ(error.path, "\\\\.\\" + port_name);
    EXPECT_TRUE(error.Failed());
    EXPECT_EQ(raised,
              "Error updating DataControlBlock (Error: " + std::to_string(error.code) + ")");
}

TEST_F(Win32CommTest, TheControlBlockCarriesEverySetting) {
    comm.Open();
    ASSERT_TRUE(comm.Connected());
    DCB block = comm.Block();
    EXPECT_EQ(block.BaudRate, 115200U);
    EXPECT_EQ(block.ByteSize, 8);
    EXPECT_EQ(block.Parity, NOPARITY);
    EXPECT_EQ(block.StopBits, ONESTOPBIT);
    EXPECT_EQ(block.XonChar, 17);
    EXPECT_EQ(block.XoffChar, 19);

    comm.SetBaudRate(TBaudRate::br9600);
    comm.SetStopBits(TStopBits::sb20);
    comm.EventChars().SetXOnChar(0x21);
    comm.EventChars().SetXOffChar(0x23);
    block = comm.Block();
    EXPECT_EQ(block.BaudRate, 9600U);
    EXPECT_EQ(block.StopBits, TWOSTOPBITS);
    EXPECT_EQ(block.XonChar, 0x21);
    EXPECT_EQ(block.XoffChar, 0x23);

    // Wine keeps no XonLim and XoffLim of its own (it reports 10): they are
    // not checked here.

    // No flow control unless asked for: XON and XOFF in a firmware block are
    // data.
    EXPECT_TRUE(block.fBinary);
    EXPECT_FALSE(block.fOutX);
    EXPECT_FALSE(block.fInX);
    EXPECT_FALSE(block.fOutxCtsFlow);
    comm.SetFlowControl(TFlowControl::fcSoftware);
    block = comm.Block();
    EXPECT_TRUE(block.fOutX);
    EXPECT_TRUE(block.fInX);
    comm.SetFlowControl(TFlowControl::fcDefault);
    EXPECT_FALSE(comm.Block().fOutX);
}

TEST_F(Win32CommTest, SettingsTakenOnlyWhileClosedStayWhileOpen) {
    comm.Open();
    ASSERT_TRUE(comm.Connected());
    comm.SetDeviceName("COM99");
    comm.SetReadBufSize(16);
    comm.SetWriteBufSize(16);
    comm.SetSuspendTime(77);
    EXPECT_EQ(comm.DeviceName(), port_name);
    EXPECT_EQ(comm.ReadBufSize(), 4096);
    EXPECT_EQ(comm.WriteBufSize(), 2048);
    EXPECT_EQ(comm.SuspendTime(), 5U);
}

TEST_F(Win32CommTest, ReadAndWriteOnAClosedPortGiveMinusOne) {
    std::uint8_t byte = 0;
    EXPECT_EQ(comm.Read(&byte, 1), -1);
    EXPECT_EQ(comm.Write(&byte, 1), -1);
    comm.Open();
    ASSERT_TRUE(comm.Connected());
    EXPECT_EQ(comm.Read(&byte, 0), 0);
}

// Every byte value, the line ends and the flow-control characters among them,
// arrives unchanged in both directions, in blocks of the transfer's sizes.
TEST_F(Win32CommTest, BinaryBlocksArriveUnchangedBothWays) {
    comm.Open();
    far_end.Open();
    ASSERT_TRUE(comm.Connected());
    ASSERT_TRUE(far_end.Connected());
    for (std::size_t size : {263U, 264U, 4000U}) {
        std::vector<std::uint8_t> block(size);
        for (std::size_t i = 0; i < size; ++i) {
            block[i] = static_cast<std::uint8_t>(i * 7 + size);
        }
        const std::pair<TComm*, TComm*> directions[] = {{&comm, &far_end}, {&far_end, &comm}};
        for (const auto& [from, to] : directions) {
            ASSERT_EQ(from->Write(block.data(), static_cast<std::int32_t>(size)),
                      static_cast<std::int32_t>(size));
            std::vector<std::uint8_t> got(size);
            std::size_t total = 0;
            for (int round = 0; round < 20 && total < size; ++round) {
                const std::int32_t n =
                    to->Read(got.data() + total, static_cast<std::int32_t>(size - total));
                ASSERT_GE(n, 0);
                total += static_cast<std::size_t>(n);
            }
            EXPECT_EQ(got, block) << size << " bytes";
        }
    }
}

TEST_F(Win32CommTest, ReceivedBytesRaiseRxCharWithTheWaitingCount) {
    std::vector<std::string> calls;
    std::string received;
    comm.OnRxChar = [&](TObject* sender, std::uint32_t count) {
        EXPECT_EQ(sender, &comm);
        std::string chunk(count, '\0');
        EXPECT_EQ(comm.Read(chunk.data(), static_cast<std::int32_t>(count)),
                  static_cast<std::int32_t>(count));
        received += chunk;
    };
    comm.OnComStatEvent = [&](TObject*, std::uint32_t status, COMSTAT) {
        calls.push_back(std::to_string(status));
    };
    comm.Open();
    far_end.Open();
    ASSERT_TRUE(comm.Connected());
    ASSERT_TRUE(far_end.Connected());
    const std::string line = "$PQXN,R,VER*00\r\n";
    ASSERT_EQ(far_end.Write(line.data(), static_cast<std::int32_t>(line.size())),
              static_cast<std::int32_t>(line.size()));
    EXPECT_TRUE(PumpUntil([&] { return received.size() >= line.size(); })) << received;
    EXPECT_EQ(received, line);
    EXPECT_FALSE(calls.empty());
}

TEST_F(Win32CommTest, UnmonitoredEventsAreNotDelivered) {
    int rx_calls = 0;
    comm.OnRxChar = [&](TObject*, std::uint32_t) { ++rx_calls; };
    TCommEventTypes events = AllCommEvents();
    events.reset(static_cast<std::size_t>(TCommEventType::evRxChar));
    comm.SetMonitorEvents(events);
    comm.Open();
    far_end.Open();
    ASSERT_TRUE(comm.Connected());
    ASSERT_TRUE(far_end.Connected());
    const char bytes[] = "abc";
    ASSERT_EQ(far_end.Write(bytes, 3), 3);
    PumpUntil([] { return false; }, 300ms);
    EXPECT_EQ(rx_calls, 0);
    char got[3] = {};
    EXPECT_EQ(comm.Read(got, 3), 3);
}

TEST_F(Win32CommTest, NoHandlerRunsAfterClose) {
    int rx_calls = 0;
    comm.OnRxChar = [&](TObject*, std::uint32_t) { ++rx_calls; };
    comm.Open();
    far_end.Open();
    ASSERT_TRUE(comm.Connected());
    ASSERT_TRUE(far_end.Connected());
    ASSERT_EQ(far_end.Write("xyz", 3), 3);
    // The thread sees the bytes and queues its hand-over; Close comes first.
    std::this_thread::sleep_for(200ms);
    comm.Close();
    PumpUntil([] { return false; }, 200ms);
    EXPECT_EQ(rx_calls, 0);
}

TEST_F(Win32CommTest, AHandlerMayCloseThePort) {
    int rx_calls = 0;
    comm.OnRxChar = [&](TObject*, std::uint32_t) {
        ++rx_calls;
        comm.Close();
    };
    comm.Open();
    far_end.Open();
    ASSERT_TRUE(comm.Connected());
    ASSERT_TRUE(far_end.Connected());
    ASSERT_EQ(far_end.Write("1", 1), 1);
    EXPECT_TRUE(PumpUntil([&] { return !comm.Connected(); }));
    EXPECT_EQ(rx_calls, 1);
    comm.Open();
    EXPECT_TRUE(comm.Connected());
}

}  // namespace
}  // namespace tideload
