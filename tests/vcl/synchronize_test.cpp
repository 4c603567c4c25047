#include "vcl/synchronize.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tideload {
namespace {

using std::chrono::milliseconds;

// Runs queued calls until `done` holds or three seconds passed.
template <typename Done>
bool ServeUntil(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + milliseconds(3000);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        CheckSynchronize(milliseconds(10));
    }
    return true;
}

// A thread whose body is a function given by the test.
class FunctionThread : public TThread {
  public:
    explicit FunctionThread(std::function<void(FunctionThread&)> body) : body_(std::move(body)) {}
    ~FunctionThread() override {
        Terminate();
        WaitFor();
    }

    void HandOver(std::function<void()> call) { Synchronize(std::move(call)); }

  protected:
    void Execute() override { body_(*this); }

  private:
    std::function<void(FunctionThread&)> body_;
};

TEST(Synchronize, RunsTheCallInTheMainThreadWhileTheWorkerWaits) {
    ASSERT_TRUE(IsMainThread());
    std::vector<std::string> order;
    std::thread::id ran_in;
    std::atomic<bool> worker_done{false};
    std::thread worker([&] {
        Synchronize([&] {
            ran_in = std::this_thread::get_id();
            order.push_back("call");
        });
        // The worker only goes on once the main thread has run the call.
        order.push_back("worker after");
        worker_done = true;
    });
    EXPECT_TRUE(ServeUntil([&] { return worker_done.load(); }));
    worker.join();
    EXPECT_EQ(ran_in, std::this_thread::get_id());
    EXPECT_EQ(order, (std::vector<std::string>{"call", "worker after"}));
}

TEST(Synchronize, FromTheMainThreadRunsAtOnce) {
    bool ran = false;
    Synchronize([&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_FALSE(CheckSynchronize()) << "nothing was queued";
}

TEST(Synchronize, CheckSynchronizeWaitsOnlyAsLongAsAsked) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(CheckSynchronize(milliseconds(50)));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, milliseconds(40));
    EXPECT_LT(took, milliseconds(1000));
}

TEST(Synchronize, AnExceptionOfTheCallReachesTheMainThreadAndTheWorkerGoesOn) {
    std::atomic<int> returned{0};
    std::thread worker([&] {
        Synchronize([] { throw Exception("handler failed"); });
        ++returned;
        Synchronize([] {});
        ++returned;
    });
    std::string caught;
    const auto deadline = std::chrono::steady_clock::now() + milliseconds(3000);
    while (returned.load() < 2 && std::chrono::steady_clock::now() < deadline) {
        try {
            CheckSynchronize(milliseconds(10));
        } catch (const Exception& error) {
            caught = error.what();
        }
    }
    worker.join();
    EXPECT_EQ(caught, "handler failed");
    EXPECT_EQ(returned.load(), 2);
}

TEST(Synchronize, WakesTheHostOncePerQueuedCall) {
    std::atomic<int> wakes{0};
    SetWakeMainThread([&] { ++wakes; });
    std::atomic<bool> worker_done{false};
    std::thread worker([&] {
        Synchronize([] {});
        Synchronize([] {});
        worker_done = true;
    });
    EXPECT_TRUE(ServeUntil([&] { return worker_done.load(); }));
    worker.join();
    SetWakeMainThread(nullptr);
    EXPECT_EQ(wakes.load(), 2);
}

TEST(Synchronize, CallsFromSeveralWorkersRunOneAtATimeInTheMainThread) {
    constexpr int kWorkers = 4;
    constexpr int kCalls = 50;
    int total = 0;  // touched only by hand-over calls, so no lock
    std::atomic<int> finished{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&] {
            for (int i = 0; i < kCalls; ++i) {
                Synchronize([&] { ++total; });
            }
            ++finished;
        });
    }
    EXPECT_TRUE(ServeUntil([&] { return finished.load() == kWorkers; }));
    for (std::thread& worker : workers) {
        worker.join();
    }
    EXPECT_EQ(total, kWorkers * kCalls);
}

TEST(TThread, StartsOnlyWhenStarted) {
    std::atomic<bool> ran{false};
    FunctionThread thread([&](FunctionThread&) { ran = true; });
    std::this_thread::sleep_for(milliseconds(20));
    EXPECT_FALSE(ran.load());
    thread.Start();
    thread.WaitFor();
    EXPECT_TRUE(ran.load());
    EXPECT_TRUE(thread.Finished());
}

TEST(TThread, WaitForServesAPendingHandOver) {
    for (int round = 0; round < 100; ++round) {
        FunctionThread thread([](FunctionThread& self) {
            while (!self.Terminated()) {
                self.HandOver([] {});
            }
        });
        thread.Start();
        // Nobody serves hand-overs here; WaitFor must, or it never returns.
        std::this_thread::sleep_for(std::chrono::microseconds((round % 5) * 300));
        thread.Terminate();
        thread.WaitFor();
        EXPECT_TRUE(thread.Finished());
    }
}

TEST(TThread, WaitForInsideTheThreadsOwnHandOverReleasesIt) {
    // A handler that opens a modal loop in which the port is closed: the
    // main thread waits for the worker while the worker's call is still on
    // the main thread's stack.
    for (int round = 0; round < 50; ++round) {
        std::vector<std::string> order;
        FunctionThread thread([&](FunctionThread& self) {
            self.HandOver([&] {
                order.push_back("handler");
                self.Terminate();
                self.WaitFor();
                order.push_back("handler after wait");
            });
        });
        thread.Start();
        ASSERT_TRUE(ServeUntil([&] { return thread.Finished(); }));
        thread.WaitFor();
        EXPECT_EQ(order, (std::vector<std::string>{"handler", "handler after wait"}));
    }
}

TEST(TThread, WaitForEndsTheWaitBeforeRaisingAFailedCall) {
    FunctionThread thread(
        [](FunctionThread& self) { self.HandOver([] { throw Exception("handler failed"); }); });
    thread.Start();
    std::this_thread::sleep_for(milliseconds(20));
    EXPECT_THROW(thread.WaitFor(), Exception);
    EXPECT_TRUE(thread.Finished());
}

TEST(TThread, AnExceptionEndingExecuteIsKept) {
    FunctionThread thread([](FunctionThread&) { throw std::runtime_error("body failed"); });
    thread.Start();
    thread.WaitFor();
    ASSERT_TRUE(thread.FatalException());
    EXPECT_THROW(std::rethrow_exception(thread.FatalException()), std::runtime_error);
}

}  // namespace
}  // namespace tideload
