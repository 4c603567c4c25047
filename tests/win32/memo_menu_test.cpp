// A memo's context menu on a native edit: its items, where it opens, and
// what each of its commands does. The menus are answered with keys from
// another thread, as a user would.

#include "win32/memo_menu.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "menu_answerer.h"
#include "vcl/recording_platform.h"
#include "vcl/win32_utf16.h"

namespace tideload::test {
namespace {

constexpr wchar_t kLines[] = L"$GPGGA,first\r\n$GPRMC,second";
constexpr LPARAM kFromKeyboard = -1;
constexpr int kEditLeft = 100;
constexpr int kEditTop = 120;

// "Save log..." | "Clear" | - | "Copy" | "Select all"
constexpr int kSavePosition = 0;
constexpr int kClearPosition = 1;
constexpr int kCopyPosition = 3;
constexpr int kSelectAllPosition = 4;

std::string Captions(const std::vector<MenuAnswerer::Item>& items) {
    std::string captions;
    for (const MenuAnswerer::Item& item : items) {
        captions += (captions.empty() ? "" : " | ") + (item.separator ? "-" : item.caption);
    }
    return captions;
}

class MemoMenuTest : public ::testing::Test {
  protected:
    MemoMenuTest() {
        memo.PopupItems = {{"Save log...", [this] { ++saves; }}, {"Clear", [this] { ++clears; }}};
        // Not shown: without a window manager, wine waits two seconds for one
        // to take a shown window away.
        edit = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", kLines,
                                 WS_POPUP | ES_MULTILINE | ES_READONLY, kEditLeft, kEditTop, 300,
                                 200, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        menu = std::make_unique<Win32MemoMenu>(memo, edit, application);
    }
    ~MemoMenuTest() override {
        menu.reset();
        ::DestroyWindow(edit);
    }

    // As the edit gets it from a right click or the menu key; returns once
    // the menu has been answered.
    void ContextMenu(LPARAM where) {
        ::SendMessageW(edit, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(edit), where);
    }
    std::pair<DWORD, DWORD> Selection() {
        DWORD start = 0;
        DWORD end = 0;
        ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                       reinterpret_cast<LPARAM>(&end));
        return {start, end};
    }

    RecordingPlatform platform;
    TApplication application{platform};
    TMemo memo{"MemoTest", nullptr};
    MenuAnswerer menus{::GetCurrentThreadId()};
    HWND edit = nullptr;
    std::unique_ptr<Win32MemoMenu> menu;
    int saves = 0;
    int clears = 0;
};

TEST_F(MemoMenuTest, TheMemosItemsComeFirstThenCopyAndSelectAll) {
    ASSERT_NE(edit, nullptr);
    UniqueMenu built = menu->Build();
    const std::vector<MenuAnswerer::Item> items = MenuAnswerer::ItemsOf(built.get());
    EXPECT_EQ(Captions(items), "Save log... | Clear | - | Copy | Select all");
    ASSERT_EQ(items.size(), 5u);
    EXPECT_TRUE(items[kCopyPosition].grayed) << "nothing is selected to copy";
    EXPECT_FALSE(items[kSavePosition].grayed);
    EXPECT_FALSE(items[kSelectAllPosition].grayed);

    ::SendMessageW(edit, EM_SETSEL, 0, 6);
    built = menu->Build();
    EXPECT_FALSE(MenuAnswerer::ItemsOf(built.get())[kCopyPosition].grayed);
}

TEST_F(MemoMenuTest, ARightClickOpensItThereAndTheChosenItemRuns) {
    const POINT click{kEditLeft + 40, kEditTop + 30};
    menus.ChooseNext(kClearPosition);
    ContextMenu(MAKELPARAM(click.x, click.y));
    ASSERT_EQ(menus.Count(), 1);
    EXPECT_EQ(menus.Last().place.left, click.x);
    EXPECT_EQ(menus.Last().place.top, click.y);
    EXPECT_EQ(Captions(menus.Last().items), "Save log... | Clear | - | Copy | Select all");
    EXPECT_EQ(clears, 1);
    EXPECT_EQ(saves, 0);
}

TEST_F(MemoMenuTest, TheMenuKeyOpensItAtTheEditsTopLeftAndSelectAllSelectsEverything) {
    menus.ChooseNext(kSelectAllPosition);
    ContextMenu(kFromKeyboard);
    ASSERT_EQ(menus.Count(), 1);
    RECT area{};
    ::GetWindowRect(edit, &area);
    EXPECT_EQ(menus.Last().place.left, area.left);
    EXPECT_EQ(menus.Last().place.top, area.top);
    const auto [start, end] = Selection();
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, std::wstring(kLines).size());
    EXPECT_EQ(saves + clears, 0);
}

TEST_F(MemoMenuTest, CopyPutsTheSelectionOnTheClipboard) {
    ASSERT_NE(::OpenClipboard(nullptr), FALSE);
    ::EmptyClipboard();
    ::CloseClipboard();
    ::SendMessageW(edit, EM_SETSEL, 0, 6);
    menus.ChooseNext(kCopyPosition);
    ContextMenu(kFromKeyboard);
    ASSERT_EQ(menus.Count(), 1);
    ASSERT_NE(::OpenClipboard(nullptr), FALSE);
    std::string copied;
    if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT); data != nullptr) {
        copied = Utf8(static_cast<const wchar_t*>(::GlobalLock(data)));
        ::GlobalUnlock(data);
    }
    ::CloseClipboard();
    EXPECT_EQ(copied, "$GPGGA");
}

TEST_F(MemoMenuTest, ClosingItRunsNothing) {
    menus.ChooseNext(MenuAnswerer::kClose);
    ContextMenu(kFromKeyboard);
    ASSERT_EQ(menus.Count(), 1);
    EXPECT_EQ(saves + clears, 0);
    EXPECT_EQ(Selection().second, 0u);
}

TEST_F(MemoMenuTest, AnExceptionFromAnItemGoesToTheApplication) {
    memo.PopupItems[kSavePosition].OnClick = [] {
        throw std::runtime_error("CreateFileW Z:\\log: Access denied.");
    };
    menus.ChooseNext(kSavePosition);
    ContextMenu(kFromKeyboard);
    ASSERT_EQ(menus.Count(), 1);
    ASSERT_EQ(platform.Entries().size(), 1u);
    EXPECT_EQ(platform.Entries()[0].kind, RecordingPlatform::Kind::Exception);
    EXPECT_EQ(platform.Entries()[0].text, "CreateFileW Z:\\log: Access denied.");
}

TEST_F(MemoMenuTest, AMemoWithoutItemsKeepsTheEditsOwnMenu) {
    memo.PopupItems.clear();
    menus.ChooseNext(MenuAnswerer::kClose);
    ContextMenu(kFromKeyboard);
    ASSERT_EQ(menus.Count(), 1) << "the edit's own menu opens";
    const std::vector<MenuAnswerer::Item>& items = menus.Last().items;
    ASSERT_FALSE(items.empty());
    EXPECT_FALSE(items.front().separator) << Captions(items);
    EXPECT_EQ(Captions(items).find("Select all"), std::string::npos) << Captions(items);
}

}  // namespace
}  // namespace tideload::test
