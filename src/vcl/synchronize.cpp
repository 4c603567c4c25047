#include "vcl/synchronize.h"

#include <condition_variable>
#include <mutex>
#include <utility>

namespace tideload {
namespace {

// A call queued by a worker. It lives on the worker's stack while the worker
// waits, so the queue and the running list are intrusive and a hand-over
// allocates nothing.
struct PendingCall {
    std::function<void()>* call;
    const TThread* owner;
    PendingCall* next = nullptr;
    bool done = false;
    bool released = false;
};

// A queued call that the main thread is running; lives on the main thread's
// stack. Nested when a handler runs a loop that serves further hand-overs.
struct RunningCall {
    PendingCall* pending;
    const TThread* owner;
    RunningCall* outer;
    bool released = false;
};

struct HandOver {
    std::mutex mutex;
    std::condition_variable queued;    // the main thread waits for work or a finished thread
    std::condition_variable answered;  // workers wait for their call to be done or released
    PendingCall* head = nullptr;
    PendingCall* tail = nullptr;
    RunningCall* running = nullptr;
    std::function<void()> wake;
};

HandOver& State() {
    static HandOver state;
    return state;
}

const std::thread::id main_thread_id = std::this_thread::get_id();

// Runs the first queued call. Called with the lock held; returns with it held.
void RunFirst(std::unique_lock<std::mutex>& lock) {
    HandOver& state = State();
    PendingCall* pending = state.head;
    state.head = pending->next;
    if (state.head == nullptr) {
        state.tail = nullptr;
    }
    // The worker's function object may go away once the worker is released,
    // so the main thread runs its own copy.
    std::function<void()> call = *pending->call;
    RunningCall running{pending, pending->owner, state.running, false};
    state.running = &running;
    lock.unlock();

    std::exception_ptr error;
    try {
        call();
    } catch (...) {
        error = std::current_exception();
    }

    lock.lock();
    state.running = running.outer;
    if (!running.released) {
        pending->done = true;
        state.answered.notify_all();
    }
    if (error) {
        // The failure of a handler belongs to the main thread, where the
        // application shows it; the worker goes on with its next event.
        lock.unlock();
        std::rethrow_exception(error);
    }
}

void QueueAndWait(std::function<void()>& call, const TThread* owner) {
    HandOver& state = State();
    PendingCall pending{&call, owner, nullptr, false, false};
    std::function<void()> wake;
    {
        std::unique_lock lock(state.mutex);
        if (state.tail != nullptr) {
            state.tail->next = &pending;
        } else {
            state.head = &pending;
        }
        state.tail = &pending;
        state.queued.notify_all();
        wake = state.wake;
    }
    if (wake) {
        wake();
    }
    std::unique_lock lock(state.mutex);
    state.answered.wait(lock, [&] { return pending.done || pending.released; });
}

}  // namespace

void SetWakeMainThread(std::function<void()> wake) {
    HandOver& state = State();
    std::lock_guard lock(state.mutex);
    state.wake = std::move(wake);
}

bool IsMainThread() {
    return std::this_thread::get_id() == main_thread_id;
}

bool CheckSynchronize(std::chrono::milliseconds wait) {
    HandOver& state = State();
    std::unique_lock lock(state.mutex);
    if (wait.count() > 0) {
        state.queued.wait_for(lock, wait, [&] { return state.head != nullptr; });
    }
    bool ran = false;
    while (state.head != nullptr) {
        RunFirst(lock);
        ran = true;
    }
    return ran;
}

void Synchronize(std::function<void()> call) {
    if (IsMainThread()) {
        call();
        return;
    }
    QueueAndWait(call, nullptr);
}

TThread::TThread() = default;

TThread::~TThread() {
    if (thread_.joinable()) {
        Terminate();
        WaitFor();
    }
}

void TThread::Start() {
    if (!thread_.joinable() && !finished_.load()) {
        thread_ = std::thread([this] { Run(); });
    }
}

void TThread::Terminate() {
    terminated_.store(true);
    TerminatedSet();
}

void TThread::Synchronize(std::function<void()> call) {
    if (IsMainThread()) {
        call();
        return;
    }
    QueueAndWait(call, this);
}

void TThread::Run() {
    try {
        Execute();
    } catch (...) {
        fatal_ = std::current_exception();
    }
    HandOver& state = State();
    std::lock_guard lock(state.mutex);
    finished_.store(true);
    state.queued.notify_all();
}

void TThread::WaitFor() {
    if (!thread_.joinable()) {
        return;
    }
    std::exception_ptr failure;
    if (IsMainThread()) {
        HandOver& state = State();
        std::unique_lock lock(state.mutex);
        while (!finished_.load()) {
            for (RunningCall* running = state.running; running != nullptr;
                 running = running->outer) {
                if (running->owner == this && !running->released) {
                    running->released = true;
                    running->pending->released = true;
                    state.answered.notify_all();
                }
            }
            if (state.head == nullptr) {
                state.queued.wait(lock);
                continue;
            }
            // A failing call must not leave the wait unfinished: its
            // exception is raised once the thread has ended.
            try {
                RunFirst(lock);
            } catch (...) {
                if (!failure) {
                    failure = std::current_exception();
                }
                lock.lock();
            }
        }
    }
    thread_.join();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

}  // namespace tideload
