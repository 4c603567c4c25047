#pragma once

#include <windows.h>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "window_watcher.h"

namespace tideload::test {

// Answers the system's message boxes and file dialogs of a thread from
// another thread, as a user would: it notes each box's caption, text,
// buttons and owner (a file dialog's file name and folder), waits until the
// answer planned for it is ready, then presses its button (a file dialog's
// file name typed over first, when the answer names one). Boxes without a
// planned answer get OK.
class BoxAnswerer {
  public:
    struct Box {
        std::string caption;
        std::string text;
        bool ok = false;
        bool cancel = false;
        // The button that Enter presses (IDOK, IDCANCEL...), 0 when none is.
        int defaultButton = 0;
        HWND owner = nullptr;
        // A file dialog's: the name in its file name field as it opened, and
        // the folder it showed (UTF-8).
        std::string fileName;
        std::string folder;
    };

    // Answers a box with the Enter key rather than a button.
    static constexpr int kEnter = 0;

    explicit BoxAnswerer(DWORD windowThread);

    // The next box without an answer yet is answered with `button` (IDOK,
    // IDCANCEL, IDYES... or kEnter) once `ready` holds (checked every 20 ms
    // from the answering thread).
    void AnswerNext(
        int button, std::function<bool()> ready = [] { return true; });
    // The next box without an answer yet is a file dialog: `path` (UTF-8)
    // goes into its file name field, then OK.
    void SaveNextAs(const std::string& path);
    int Count() const { return count_.load(); }
    Box Last() const;
    // Every box seen, one line each, for failure messages.
    std::string Transcript() const;

  private:
    struct Plan {
        int button = IDOK;
        std::function<bool()> ready = [] { return true; };
        std::optional<std::string> fileName;
    };

    void Answer(HWND box, const std::atomic<bool>& stopping);

    std::atomic<int> count_{0};
    mutable std::mutex mutex_;
    std::deque<Plan> plans_;
    Box last_;
    std::string transcript_;
    // Last, so that it stops before what it uses goes.
    WindowWatcher watcher_;
};

}  // namespace tideload::test
