#include "win32/memo_feed.h"

#include <vector>

#include "vcl/win32_utf16.h"
#include "win32/window_text.h"

namespace tideload {
namespace {

constexpr char kLineBreak[] = "\r\n";
constexpr wchar_t kWideLineBreak[] = L"\r\n";
constexpr std::size_t kLineBreakLength = 2;

}  // namespace

void Win32MemoFeed::LineAdded(const std::string& line) {
    if (refill_) {
        return;
    }
    if (pendingLines_ >= model_.Lines().size()) {
        // Everything the edit shows would go: the model's lines replace it.
        refill_ = true;
        pending_.clear();
        pendingLines_ = 0;
        return;
    }
    pending_ += kLineBreak;
    pending_ += line;
    ++pendingLines_;
}

void Win32MemoFeed::Cleared() {
    pending_.clear();
    pendingLines_ = 0;
    refill_ = false;
    shownLines_ = 0;
    if (::GetWindowTextLengthW(native_) > 0) {
        ::SetWindowTextW(native_, L"");
    }
}

void Win32MemoFeed::Flush() {
    if (refill_) {
        Refill();
        return;
    }
    if (pendingLines_ == 0) {
        return;
    }
    // The first line of an empty edit has no break before it.
    const std::wstring text =
        Utf16(std::string_view(pending_).substr(shownLines_ == 0 ? kLineBreakLength : 0));
    const int end = ::GetWindowTextLengthW(native_);
    ::SendMessageW(native_, EM_SETSEL, end, end);
    ::SendMessageW(native_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
    shownLines_ += pendingLines_;
    pending_.clear();
    pendingLines_ = 0;
    const std::size_t kept = model_.Lines().size();
    if (shownLines_ > kept && !DropOldest(shownLines_ - kept)) {
        Refill();
        return;
    }
    ScrollToEnd();
}

void Win32MemoFeed::Refill() {
    const std::vector<std::string>& lines = model_.Lines();
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            text += kLineBreak;
        }
        text += lines[i];
    }
    SetWindowTextUtf8(native_, text);
    shownLines_ = model_.Lines().size();
    pending_.clear();
    pendingLines_ = 0;
    refill_ = false;
    ScrollToEnd();
}

bool Win32MemoFeed::DropOldest(std::size_t count) {
    // The model drops a quarter of its lines at once, so this is rare; the
    // edit's own line numbers count wrapped lines, so the breaks are found
    // in its text, where the selection counts UTF-16 characters.
    const std::wstring text = WideWindowText(native_);
    std::size_t cut = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t found = text.find(kWideLineBreak, cut);
        if (found == std::wstring::npos) {
            return false;
        }
        cut = found + kLineBreakLength;
    }
    ::SendMessageW(native_, EM_SETSEL, 0, static_cast<LPARAM>(cut));
    ::SendMessageW(native_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L""));
    shownLines_ -= count;
    return true;
}

void Win32MemoFeed::ScrollToEnd() {
    const int end = ::GetWindowTextLengthW(native_);
    ::SendMessageW(native_, EM_SETSEL, end, end);
    ::SendMessageW(native_, EM_SCROLLCARET, 0, 0);
}

}  // namespace tideload
