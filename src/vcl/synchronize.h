#pragma once

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <thread>

#include "vcl/component.h"

namespace tideload {

// Hand-over of calls from worker threads to the main thread.
//
// A worker calls Synchronize: the call is queued, the main loop is woken and
// the worker blocks until the main thread has run it. The main thread runs
// queued calls in CheckSynchronize. The main thread is the one that started
// the program (the thread that ran static initialisation).

// Called by a worker right after it queued a call, so that a host whose loop
// sleeps elsewhere (Qt) can post itself a call of CheckSynchronize. Set once
// by the host before any worker starts; an empty function removes it.
void SetWakeMainThread(std::function<void()> wake);

bool IsMainThread();

// Main thread only: waits up to `wait` for a queued call, then runs every
// queued call in order. Returns true when at least one ran. With a wait of 0
// it only runs what is already queued (the tests' and the CLI's loop step).
// An exception of a call propagates from here, after its worker has been let
// go; calls still queued wait for the next CheckSynchronize.
bool CheckSynchronize(std::chrono::milliseconds wait = std::chrono::milliseconds(0));

// Runs `call` in the main thread and returns when it has run. From the main
// thread itself the call runs at once. An exception thrown by the call is
// raised in the main thread (from CheckSynchronize or WaitFor), never in the
// worker, whose event loop thus keeps running.
void Synchronize(std::function<void()> call);

// A worker thread in the manner of the component library: Execute is the
// body; Terminate asks it to end; WaitFor ends the wait for it.
class TThread : public TObject {
  public:
    // The thread is created suspended; Start runs Execute.
    TThread();
    // Terminates and waits for a started thread that is still running.
    ~TThread() override;

    void Start();
    // Marks the thread terminated and calls TerminatedSet, so that a
    // subclass can cut a blocking wait short.
    void Terminate();
    bool Terminated() const { return terminated_.load(); }

    // Waits until Execute has returned. On the main thread it keeps running
    // queued hand-overs meanwhile, and releases a hand-over of this thread
    // that is running further up the main thread's stack (a handler that
    // opened a modal loop in which the port is closed), so that neither
    // thread waits for the other. An exception of a call it ran is raised
    // after the thread has ended.
    void WaitFor();

    bool Finished() const { return finished_.load(); }
    // The exception that ended Execute, if one did.
    std::exception_ptr FatalException() const { return fatal_; }

  protected:
    virtual void Execute() = 0;
    virtual void TerminatedSet() {}

    // Hand-over of `call` to the main thread; see the free function. When
    // WaitFor releases this thread from a hand-over that is still running,
    // Synchronize returns before the call has finished.
    void Synchronize(std::function<void()> call);

  private:
    void Run();

    std::thread thread_;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
    std::exception_ptr fatal_;
};

}  // namespace tideload
