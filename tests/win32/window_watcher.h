#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <set>
#include <string>
#include <thread>

namespace tideload::test {

// Watches the top-level windows of one class that a thread shows, from a
// thread of its own, as a user watches the screen: each that shows is
// passed to `answer` once (a box that a dialog opens is answered while the
// dialog still shows). `answer` runs on the watching thread and should end
// early once `stopping` is set.
class WindowWatcher {
  public:
    using Answer = std::function<void(HWND window, const std::atomic<bool>& stopping)>;

    WindowWatcher(DWORD windowThread, std::string type, Answer answer);
    ~WindowWatcher();
    WindowWatcher(const WindowWatcher&) = delete;
    WindowWatcher& operator=(const WindowWatcher&) = delete;

  private:
    void Run();
    HWND NextShown();

    DWORD windowThread_;
    std::string type_;
    Answer answer_;
    std::set<HWND> answered_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace tideload::test
