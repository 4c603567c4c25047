#pragma once

#include <windows.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "window_watcher.h"

namespace tideload::test {

// Answers the popup menus of a thread from another thread, with the keys a
// user would press: it notes each menu's items and where it opened, then
// moves to the item planned for it and takes it, or closes the menu.
class MenuAnswerer {
  public:
    static constexpr int kClose = -1;

    struct Item {
        std::string caption;  // empty for a separator
        bool separator = false;
        bool grayed = false;
    };
    struct Menu {
        std::vector<Item> items;
        RECT place{};
    };

    explicit MenuAnswerer(DWORD windowThread);

    // The items of `menu` as a user reads them.
    static std::vector<Item> ItemsOf(HMENU menu);

    // The next menu without a plan yet takes the item at `position`
    // (separators counted), or closes with kClose. Unplanned menus close.
    void ChooseNext(int position);
    int Count() const { return count_.load(); }
    Menu Last() const;
    // The captions of the last menu, " | " between them, for failure messages.
    std::string LastCaptions() const;

  private:
    void Answer(HWND window, const std::atomic<bool>& stopping);

    std::atomic<int> count_{0};
    mutable std::mutex mutex_;
    std::deque<int> plans_;
    Menu last_;
    // Last, so that it stops before what it uses goes.
    WindowWatcher watcher_;
};

}  // namespace tideload::test
