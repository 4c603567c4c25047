// The system's save dialog as WindowsPlatform opens it, filled in and
// answered from another thread as a user would.

#include "win32/windows_platform.h"

#include <gtest/gtest.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "box_answerer.h"
#include "vcl/win32_utf16.h"

namespace tideload::test {
namespace {

constexpr const char* kSuggested = "tideload-ZK24A0001-20240102-030405.log";

std::string Documents() {
    PWSTR folder = nullptr;
    std::string path;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &folder))) {
        path = Utf8(folder);
    }
    ::CoTaskMemFree(folder);
    return path;
}

class SaveDialogTest : public ::testing::Test {
  protected:
    SaveDialogTest() {
        folder = std::filesystem::temp_directory_path() /
                 ("tideload-save-" + std::to_string(::GetCurrentProcessId()));
        std::filesystem::create_directories(folder);
        // Not shown, as the dialog needs none (a shown window costs two
        // seconds to take away under wine without a window manager).
        owner = ::CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 200, 100, nullptr,
                                  nullptr, ::GetModuleHandleW(nullptr), nullptr);
        platform.SetOwnerWindow(owner);
    }
    ~SaveDialogTest() override {
        platform.SetOwnerWindow(nullptr);
        ::DestroyWindow(owner);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // A path in the test's folder, as the dialog gives it (UTF-8).
    std::string PathFor(const std::string& name) const {
        return Utf8((folder / Utf16(name)).wstring());
    }

    WindowsPlatform platform;
    BoxAnswerer boxes{::GetCurrentThreadId()};
    std::filesystem::path folder;
    HWND owner = nullptr;
};

TEST_F(SaveDialogTest, OpensInDocumentsWithTheSuggestedNameAndAddsTheExtension) {
    // A name outside the ANSI code page survives the way there and back.
    const std::string typed = PathFor("Ελένη support");
    boxes.SaveNextAs(typed);
    const std::string chosen = platform.AskSaveFileName("Save log", kSuggested);
    EXPECT_EQ(chosen, typed + ".log") << boxes.Transcript();
    ASSERT_EQ(boxes.Count(), 1) << boxes.Transcript();

    const BoxAnswerer::Box dialog = boxes.Last();
    EXPECT_EQ(dialog.caption, "Save log");
    EXPECT_EQ(dialog.fileName, kSuggested);
    EXPECT_EQ(dialog.owner, owner);
    ASSERT_FALSE(Documents().empty());
    EXPECT_EQ(dialog.folder, Documents());

    std::string error;
    ASSERT_TRUE(WriteWholeFile(chosen, "saved", error)) << error;
    EXPECT_TRUE(std::filesystem::exists(folder / Utf16("Ελένη support.log")));
}

TEST_F(SaveDialogTest, CancelGivesNoName) {
    boxes.AnswerNext(IDCANCEL);
    EXPECT_EQ(platform.AskSaveFileName("Save log", kSuggested), "");
    EXPECT_EQ(boxes.Count(), 1) << boxes.Transcript();
}

TEST_F(SaveDialogTest, AnExistingFileIsReplacedOnlyAfterAsking) {
    const std::string existing = PathFor("support.log");
    std::string error;
    ASSERT_TRUE(WriteWholeFile(existing, "earlier", error)) << error;
    boxes.SaveNextAs(existing);
    boxes.AnswerNext(IDYES);
    EXPECT_EQ(platform.AskSaveFileName("Save log", kSuggested), existing) << boxes.Transcript();
    ASSERT_EQ(boxes.Count(), 2) << boxes.Transcript();
    EXPECT_NE(boxes.Last().text.find("already exists"), std::string::npos) << boxes.Transcript();
}

}  // namespace
}  // namespace tideload::test
