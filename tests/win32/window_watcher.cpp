#include "window_watcher.h"

#include <chrono>
#include <iterator>

namespace tideload::test {

WindowWatcher::WindowWatcher(DWORD windowThread, std::string type, Answer answer)
    : windowThread_(windowThread),
      type_(std::move(type)),
      answer_(std::move(answer)),
      thread_([this] { Run(); }) {}

WindowWatcher::~WindowWatcher() {
    stopping_ = true;
    thread_.join();
}

void WindowWatcher::Run() {
    while (!stopping_) {
        // Windows answered before and gone since are forgotten.
        for (auto window = answered_.begin(); window != answered_.end();) {
            window = ::IsWindow(*window) != FALSE ? std::next(window) : answered_.erase(window);
        }
        HWND found = NextShown();
        if (found == nullptr) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        answered_.insert(found);
        answer_(found, stopping_);
    }
}

HWND WindowWatcher::NextShown() {
    struct Search {
        const WindowWatcher* watcher;
        HWND shown;
    } search{this, nullptr};
    ::EnumThreadWindows(
        windowThread_,
        [](HWND window, LPARAM out) -> BOOL {
            auto& wanted = *reinterpret_cast<Search*>(out);
            char type[32] = {};
            ::GetClassNameA(window, type, sizeof type);
            if (wanted.watcher->type_ == type && ::IsWindowVisible(window) != FALSE &&
                !wanted.watcher->answered_.contains(window)) {
                wanted.shown = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.shown;
}

}  // namespace tideload::test
