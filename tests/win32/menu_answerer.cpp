#include "menu_answerer.h"

#include <chrono>
#include <thread>

#include "vcl/win32_utf16.h"

namespace tideload::test {
namespace {

void PressKey(HWND menu, WPARAM key) {
    ::PostMessageW(menu, WM_KEYDOWN, key, 1);
    ::PostMessageW(menu, WM_KEYUP, key, 0xC0000001);
}

}  // namespace

std::vector<MenuAnswerer::Item> MenuAnswerer::ItemsOf(HMENU menu) {
    std::vector<Item> items;
    const int count = menu != nullptr ? ::GetMenuItemCount(menu) : 0;
    for (int i = 0; i < count; ++i) {
        const UINT state = ::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        wchar_t caption[256] = {};
        ::GetMenuStringW(menu, static_cast<UINT>(i), caption, 256, MF_BYPOSITION);
        items.push_back(Item{Utf8(caption), (state & MF_SEPARATOR) != 0, (state & MF_GRAYED) != 0});
    }
    return items;
}

MenuAnswerer::MenuAnswerer(DWORD windowThread)
    : watcher_(windowThread, "#32768",
               [this](HWND menu, const std::atomic<bool>& stopping) { Answer(menu, stopping); }) {}

void MenuAnswerer::ChooseNext(int position) {
    const std::lock_guard lock(mutex_);
    plans_.push_back(position);
}

MenuAnswerer::Menu MenuAnswerer::Last() const {
    const std::lock_guard lock(mutex_);
    return last_;
}

std::string MenuAnswerer::LastCaptions() const {
    const std::lock_guard lock(mutex_);
    std::string captions;
    for (const Item& item : last_.items) {
        captions += (captions.empty() ? "" : " | ") + (item.separator ? "-" : item.caption);
    }
    return captions;
}

void MenuAnswerer::Answer(HWND window, const std::atomic<bool>& stopping) {
    const auto menu = reinterpret_cast<HMENU>(::SendMessageW(window, MN_GETHMENU, 0, 0));
    Menu seen;
    ::GetWindowRect(window, &seen.place);
    seen.items = ItemsOf(menu);
    const auto count = static_cast<int>(seen.items.size());
    int position = kClose;
    {
        const std::lock_guard lock(mutex_);
        last_ = seen;
        if (!plans_.empty()) {
            position = plans_.front();
            plans_.pop_front();
        }
    }
    ++count_;
    if (position < 0 || position >= count) {
        PressKey(window, VK_ESCAPE);
        return;
    }
    // Down until the item is highlighted, whichever item the menu opened on.
    const auto target = static_cast<UINT>(position);
    for (int step = 0; step <= 2 * count && !stopping; ++step) {
        if ((::GetMenuState(menu, target, MF_BYPOSITION) & MF_HILITE) != 0) {
            PressKey(window, VK_RETURN);
            return;
        }
        PressKey(window, VK_DOWN);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    PressKey(window, VK_ESCAPE);
}

}  // namespace tideload::test
