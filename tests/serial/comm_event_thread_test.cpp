#include "serial/comm_event_thread.h"

#include <gtest/gtest.h>
#include <time.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "serial/comm.h"
#include "support/hand_overs.h"
#include "support/posix_pty_pair.h"

namespace tideload {
namespace {

using std::chrono::milliseconds;

// CPU time that threads other than the caller use while the caller sleeps.
std::chrono::milliseconds OtherThreadsCpuOver(std::chrono::milliseconds span) {
    const auto cpu_now = [] {
        timespec process{};
        timespec self{};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &process);
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &self);
        const auto ns = [](const timespec& t) {
            return std::chrono::nanoseconds(static_cast<long long>(t.tv_sec) * 1000000000LL +
                                            t.tv_nsec);
        };
        return ns(process) - ns(self);
    };
    const auto before = cpu_now();
    std::this_thread::sleep_for(span);
    return std::chrono::duration_cast<std::chrono::milliseconds>(cpu_now() - before);
}

// Records every handler call of a component in order.
class EventLog {
  public:
    explicit EventLog(TComm& comm) {
        comm.OnBreak = [this](TObject*) { calls.push_back("break"); };
        comm.OnCts = [this](TObject*) { calls.push_back("cts"); };
        comm.OnDsr = [this](TObject*) { calls.push_back("dsr"); };
        comm.OnError = [this](TObject*, int errors) {
            calls.push_back("error " + std::to_string(errors));
        };
        comm.OnRing = [this](TObject*) { calls.push_back("ring"); };
        comm.OnRlsd = [this](TObject*) { calls.push_back("rlsd"); };
        comm.OnRxChar = [this](TObject*, std::uint32_t count) {
            calls.push_back("rx " + std::to_string(count));
        };
        comm.OnRxFlag = [this](TObject*) { calls.push_back("rxflag"); };
        comm.OnTxEmpty = [this](TObject*) { calls.push_back("txempty"); };
        comm.OnComStatEvent = [this](TObject*, std::uint32_t status, COMSTAT comstat) {
            calls.push_back("stat " + std::to_string(status) + " " +
                            std::to_string(comstat.cbInQue));
        };
    }

    std::vector<std::string> calls;
};

class CommEventTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(pty.Ok());
        comm.SetDeviceName(pty.Path());
    }

    // Gives the event thread time to see the bytes and queue its hand-over.
    static void LetTheThreadQueue() { std::this_thread::sleep_for(milliseconds(100)); }

    test::PtyPair pty;
    TComm comm;
};

TEST_F(CommEventTest, RxCharCountIsWhatWaitsAtDispatch) {
    std::vector<std::uint32_t> counts;
    comm.OnRxChar = [&](TObject*, std::uint32_t count) { counts.push_back(count); };
    comm.Open();
    ASSERT_TRUE(comm.Connected());

    ASSERT_TRUE(pty.Write(std::vector<std::uint8_t>(10, 'a')));
    LetTheThreadQueue();
    ASSERT_TRUE(pty.Write(std::vector<std::uint8_t>(5, 'b')));
    // The kernel hands bytes on to the slave's queue a moment after the write.
    std::this_thread::sleep_for(milliseconds(50));
    ASSERT_TRUE(test::PumpUntil([&] { return !counts.empty(); }));
    EXPECT_EQ(counts.front(), 15U) << "bytes that came after the event count too";

    // Nothing was read: more bytes raise a new event with the whole queue;
    // the five that the first event counted raise none of their own.
    ASSERT_TRUE(pty.Write(std::vector<std::uint8_t>(3, 'c')));
    ASSERT_TRUE(test::PumpUntil([&] { return counts.size() >= 2; }));
    test::PumpFor(milliseconds(100));
    EXPECT_EQ(counts, (std::vector<std::uint32_t>{15, 18}));
}

TEST_F(CommEventTest, BytesAlreadyReadRaiseOnlyTheStatusEvent) {
    EventLog log(comm);
    comm.Open();
    ASSERT_TRUE(comm.Connected());
    ASSERT_TRUE(pty.Write({'x', 'y'}));
    LetTheThreadQueue();
    char buffer[2];
    ASSERT_EQ(comm.Read(buffer, 2), 2);
    ASSERT_TRUE(test::PumpUntil([&] { return !log.calls.empty(); }));
    EXPECT_EQ(log.calls, (std::vector<std::string>{"stat 1 0"}));
}

// Reaches the dispatch directly: a pseudo-terminal raises only received
// bytes and the loss of the line, never several bits at once.
class DispatchingComm : public TComm {
  public:
    using TComm::TComm;
    void Dispatch(std::uint32_t event_mask) { HandleCommEvent(nullptr, event_mask); }
};

TEST(CommDispatch, SeveralBitsCallTheirHandlersInOrderEachOnce) {
    test::PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    DispatchingComm comm;
    comm.SetDeviceName(pty.Path());
    TCommEventTypes none;
    comm.SetMonitorEvents(none);
    comm.Open();
    ASSERT_TRUE(comm.Connected());
    ASSERT_TRUE(pty.Write({'a', 'b', 'c'}));
    std::this_thread::sleep_for(milliseconds(50));

    EventLog log(comm);
    comm.Dispatch(0x1FF);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"break", "cts", "dsr", "error 0", "ring", "rlsd",
                                                   "rx 3", "rxflag", "txempty", "stat 511 3"}));

    log.calls.clear();
    comm.Dispatch(EV_TXEMPTY | EV_ERR | EV_CTS);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"cts", "error 0", "txempty", "stat 140 3"}));
}

TEST(CommDispatch, AHandlerThatClosesThePortEndsTheDispatch) {
    test::PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    DispatchingComm comm;
    comm.SetDeviceName(pty.Path());
    comm.Open();
    ASSERT_TRUE(comm.Connected());
    EventLog log(comm);
    comm.OnDsr = [&](TObject*) {
        log.calls.push_back("dsr");
        comm.Close();
    };
    comm.Dispatch(0x1FF);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"break", "cts", "dsr"}));
}

TEST_F(CommEventTest, FarEndClosedGivesOneErrorAndItsStatus) {
    EventLog log(comm);
    comm.Open();
    ASSERT_TRUE(comm.Connected());
    pty.ReleaseSlave();
    pty.CloseMaster();
    ASSERT_TRUE(test::PumpUntil([&] { return log.calls.size() >= 2; }));
    test::PumpFor(milliseconds(200));
    EXPECT_EQ(log.calls,
              (std::vector<std::string>{"error " + std::to_string(CE_IOE), "stat 128 0"}));
}

TEST_F(CommEventTest, FarEndClosedGivesOneErrorThenQuiet) {
    int errors = 0;
    int last_error_bits = 0;
    comm.OnError = [&](TObject*, int bits) {
        ++errors;
        last_error_bits = bits;
    };
    comm.Open();
    ASSERT_TRUE(comm.Connected());
    pty.ReleaseSlave();
    pty.CloseMaster();
    ASSERT_TRUE(test::PumpUntil([&] { return errors > 0; }));
    EXPECT_EQ(last_error_bits, CE_IOE);

    const milliseconds cpu = OtherThreadsCpuOver(milliseconds(1000));
    EXPECT_LT(cpu.count(), 50) << "the event thread must not spin on the dead line";
    test::PumpFor(milliseconds(200));
    EXPECT_EQ(errors, 1);

    char buffer[8];
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(comm.Read(buffer, 8), 0);
    EXPECT_EQ(comm.Write("lost", 4), 0);
    comm.Close();
    EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(500));
    EXPECT_FALSE(comm.Connected());
}

TEST_F(CommEventTest, UnreadBytesDoNotMakeTheThreadSpin) {
    int events = 0;
    comm.OnComStatEvent = [&](TObject*, std::uint32_t, COMSTAT) { ++events; };
    comm.Open();
    ASSERT_TRUE(comm.Connected());
    ASSERT_TRUE(pty.Write({'1', '2', '3'}));
    ASSERT_TRUE(test::PumpUntil([&] { return events > 0; }));
    const milliseconds cpu = OtherThreadsCpuOver(milliseconds(1000));
    EXPECT_LT(cpu.count(), 100);
    test::PumpFor(milliseconds(100));
    EXPECT_EQ(events, 1) << "no new bytes, no new event";
}

TEST_F(CommEventTest, NoHandlerRunsAfterClose) {
    EventLog log(comm);
    comm.Open();
    ASSERT_TRUE(comm.Connected());
    ASSERT_TRUE(pty.Write({'z'}));
    LetTheThreadQueue();
    comm.Close();
    test::PumpFor(milliseconds(100));
    EXPECT_TRUE(log.calls.empty());
}

TEST_F(CommEventTest, CloseDuringAHandOverNeverDeadlocks) {
    int calls = 0;
    comm.OnRxChar = [&](TObject*, std::uint32_t) { ++calls; };
    for (int round = 0; round < 200; ++round) {
        comm.Open();
        ASSERT_TRUE(comm.Connected());
        ASSERT_TRUE(pty.Write({'q'}));
        // Vary the moment: before, during and after the thread's hand-over.
        std::this_thread::sleep_for(std::chrono::microseconds((round % 10) * 200));
        comm.Close();
        ASSERT_FALSE(comm.Connected());
        test::PumpFor(milliseconds(1));
    }
    EXPECT_EQ(calls, 0);
}

TEST_F(CommEventTest, AHandlerMayCloseThePort) {
    for (int round = 0; round < 50; ++round) {
        EventLog log(comm);
        comm.OnRxChar = [&](TObject*, std::uint32_t count) {
            log.calls.push_back("rx " + std::to_string(count));
            comm.Close();
        };
        comm.Open();
        ASSERT_TRUE(comm.Connected());
        ASSERT_TRUE(pty.Write({'a', 'b'}));
        ASSERT_TRUE(test::PumpUntil([&] { return !comm.Connected(); }));
        test::PumpFor(milliseconds(5));
        EXPECT_EQ(log.calls, (std::vector<std::string>{"rx 2"}))
            << "no status event after the Close";
        std::vector<std::uint8_t> drain = pty.Read(0);
        static_cast<void>(drain);
    }
}

TEST_F(CommEventTest, AFailingHandlerReachesTheMainLoopAndEventsGoOn) {
    int calls = 0;
    comm.OnRxChar = [&](TObject*, std::uint32_t count) {
        ++calls;
        std::vector<char> buffer(count);
        comm.Read(buffer.data(), static_cast<std::int32_t>(count));
        if (calls == 1) {
            throw Exception("handler failed");
        }
    };
    comm.Open();
    ASSERT_TRUE(comm.Connected());
    ASSERT_TRUE(pty.Write({'1'}));
    std::string caught;
    const auto deadline = std::chrono::steady_clock::now() + milliseconds(3000);
    while (caught.empty() && std::chrono::steady_clock::now() < deadline) {
        try {
            CheckSynchronize(milliseconds(10));
        } catch (const Exception& error) {
            caught = error.what();
        }
    }
    EXPECT_EQ(caught, "handler failed");
    ASSERT_TRUE(pty.Write({'2'}));
    EXPECT_TRUE(test::PumpUntil([&] { return calls == 2; }));
}

TEST_F(CommEventTest, UnmonitoredEventsAreNotDelivered) {
    EventLog log(comm);
    TCommEventTypes only_errors;
    only_errors.set(static_cast<std::size_t>(TCommEventType::evError));
    comm.SetMonitorEvents(only_errors);
    comm.Open();
    ASSERT_TRUE(comm.Connected());
    ASSERT_TRUE(pty.Write({'a'}));
    test::PumpFor(milliseconds(200));
    EXPECT_TRUE(log.calls.empty());
    const milliseconds cpu = OtherThreadsCpuOver(milliseconds(500));
    EXPECT_LT(cpu.count(), 50);
}

}  // namespace
}  // namespace tideload
