#include "win32/memo_menu.h"

#include <windowsx.h>

#include <commctrl.h>

#include <exception>
#include <functional>

#include "vcl/win32_utf16.h"

namespace tideload {
namespace {

// One subclass of ours per edit.
constexpr UINT_PTR kSubclassId = 1;

}  // namespace

Win32MemoMenu::Win32MemoMenu(TMemo& model, HWND native, TApplication& application)
    : model_(model), native_(native), application_(application) {
    ::SetWindowSubclass(native_, Procedure, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
}

Win32MemoMenu::~Win32MemoMenu() {
    ::RemoveWindowSubclass(native_, Procedure, kSubclassId);
}

UniqueMenu Win32MemoMenu::Build() const {
    UniqueMenu menu(::CreatePopupMenu());
    UINT command = kFirstItem;
    for (const TMenuItem& item : model_.PopupItems) {
        ::AppendMenuW(menu.get(), MF_STRING, command++, Utf16(item.Caption).c_str());
    }
    DWORD start = 0;
    DWORD end = 0;
    ::SendMessageW(native_, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                   reinterpret_cast<LPARAM>(&end));
    ::AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menu.get(), MF_STRING | (start == end ? MF_GRAYED : MF_ENABLED), kCopy, L"Copy");
    ::AppendMenuW(menu.get(), MF_STRING, kSelectAll, L"Select all");
    return menu;
}

void Win32MemoMenu::Open(LPARAM where) {
    POINT point{GET_X_LPARAM(where), GET_Y_LPARAM(where)};
    if (point.x == -1 && point.y == -1) {
        RECT area{};
        ::GetWindowRect(native_, &area);
        point = POINT{area.left, area.top};
    }
    // As the edit's own menu does: Select all then shows, and Ctrl+C copies.
    ::SetFocus(native_);
    UniqueMenu menu = Build();
    const auto command = static_cast<UINT>(
        ::TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN,
                         point.x, point.y, 0, native_, nullptr));
    menu.reset();
    Run(command);
}

void Win32MemoMenu::Run(UINT command) {
    if (command == kCopy) {
        ::SendMessageW(native_, WM_COPY, 0, 0);
    } else if (command == kSelectAll) {
        ::SendMessageW(native_, EM_SETSEL, 0, -1);
    } else if (command >= kFirstItem && command - kFirstItem < model_.PopupItems.size()) {
        // A copy: the handler may change the memo's items.
        const std::function<void()> handler = model_.PopupItems[command - kFirstItem].OnClick;
        try {
            if (handler) {
                handler();
            }
        } catch (const std::exception& error) {
            application_.HandleException(error);
        }
    }
}

LRESULT CALLBACK Win32MemoMenu::Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                          UINT_PTR, DWORD_PTR self) {
    auto& menu = *reinterpret_cast<Win32MemoMenu*>(self);
    if (message == WM_CONTEXTMENU && !menu.model_.PopupItems.empty()) {
        menu.Open(lparam);
        return 0;
    }
    return ::DefSubclassProc(window, message, wparam, lparam);
}

}  // namespace tideload
