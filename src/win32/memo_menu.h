#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

#include "vcl/application.h"
#include "vcl/controls.h"

namespace tideload {

struct MenuDestroyer {
    void operator()(HMENU menu) const { ::DestroyMenu(menu); }
};
// A menu made with CreatePopupMenu, destroyed with its owner.
using UniqueMenu = std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDestroyer>;

// The context menu of a memo's native edit, for a memo that has items of
// its own: those first, then the edit's Copy and Select all. The edit's
// WM_CONTEXTMENU (right click, Shift+F10, the menu key) is taken from it
// while this lives; a memo without items keeps the edit's own menu.
class Win32MemoMenu {
  public:
    // The commands of the edit's items; the memo's items count from kFirstItem.
    static constexpr UINT kCopy = 1;
    static constexpr UINT kSelectAll = 2;
    static constexpr UINT kFirstItem = 100;

    // An exception that escapes an item's handler is shown by `application`.
    Win32MemoMenu(TMemo& model, HWND native, TApplication& application);
    ~Win32MemoMenu();
    Win32MemoMenu(const Win32MemoMenu&) = delete;
    Win32MemoMenu& operator=(const Win32MemoMenu&) = delete;

    // The menu as it opens now: Copy only while text is selected.
    UniqueMenu Build() const;
    // Opens the menu at `where` (WM_CONTEXTMENU's screen point; from the
    // keyboard, -1,-1: at the edit's top-left) and runs the chosen command.
    void Open(LPARAM where);

  private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                      UINT_PTR id, DWORD_PTR self);
    void Run(UINT command);

    TMemo& model_;
    HWND native_;
    TApplication& application_;
};

}  // namespace tideload
