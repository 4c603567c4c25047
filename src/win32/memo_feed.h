#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

#include "vcl/controls.h"

namespace tideload {

// Carries a memo's lines into its native multi-line edit in batches. Each
// change of an edit's text costs time that grows with the text it holds
// (wrapping, scroll range), so appending line by line while a device sends
// traffic keeps the window's thread busy until it no longer keeps up: the
// port's hand-overs and the wizard's timers then wait behind the log.
// Lines are collected as they come and written in one piece by Flush,
// which the renderer calls only while the memo is in view.
class Win32MemoFeed {
  public:
    Win32MemoFeed(const TMemo& model, HWND native) : model_(model), native_(native) {}

    void LineAdded(const std::string& line);
    // The model's lines were cleared.
    void Cleared();
    bool HasWork() const { return refill_ || pendingLines_ > 0; }
    // Brings the edit up to the model's lines and scrolls to the newest.
    void Flush();

  private:
    void Refill();
    // Removes the oldest `count` lines of the edit; false when its text
    // does not hold that many.
    bool DropOldest(std::size_t count);
    void ScrollToEnd();

    const TMemo& model_;
    HWND native_;
    // Lines added since the last flush, each preceded by CR LF.
    std::string pending_;
    std::size_t pendingLines_ = 0;
    // Lines the edit holds.
    std::size_t shownLines_ = 0;
    // The edit is filled afresh from the model at the next flush (at the
    // start, and once more lines are waiting than the model keeps).
    bool refill_ = true;
};

}  // namespace tideload
