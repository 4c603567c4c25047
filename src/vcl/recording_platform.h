#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "vcl/application.h"

namespace tideload {

// A platform for headless runs of the wizard: it answers message boxes from
// a script (when the script is empty, with the box's default button, as
// Enter would), records every box, address and pause, returns a clock that
// the caller sets, and never blocks.
class RecordingPlatform : public Platform {
  public:
    enum class Kind { MessageBox, ShowMessage, Exception, OpenUrl, Pause };

    struct Entry {
        Kind kind;
        std::string text;
        std::string caption;
        TMsgButtons buttons = TMsgButtons::Ok;
        TMsgIcon icon = TMsgIcon::None;
        int milliseconds = 0;
        TModalResult defaultAnswer = TModalResult::Ok;
    };

    TModalResult MessageBox(std::string_view text, std::string_view caption, TMsgButtons buttons,
                            TMsgIcon icon, TModalResult defaultAnswer) override;
    void ShowMessage(std::string_view text) override;
    void ShowException(std::string_view message) override;
    void OpenUrl(std::string_view url) override;
    void Pause(int milliseconds) override;
    TLocalDateTime Now() override { return clock; }
    // Answers with `saveFileName` (empty: the user cancelled) and keeps what
    // was offered.
    std::string AskSaveFileName(std::string_view title, std::string_view suggestedName) override {
        saveTitle = title;
        suggestedSaveName = suggestedName;
        return saveFileName;
    }

    // Runs while a message box is open, as the window's timers would under
    // a modal box; the box then returns its scripted answer.
    std::function<void(const Entry&)> WhileBoxOpen;

    // The next message box returns `answer`.
    void ScriptAnswer(TModalResult answer) { answers_.push_back(answer); }

    const std::vector<Entry>& Entries() const { return entries_; }
    void ClearEntries() { entries_.clear(); }
    // The texts of the boxes (message boxes and plain ones) in order.
    std::vector<std::string> BoxTexts() const;

    TLocalDateTime clock{2024, 1, 2, 3, 4, 5};
    std::string saveFileName;
    std::string saveTitle;
    std::string suggestedSaveName;

  private:
    std::vector<Entry> entries_;
    std::deque<TModalResult> answers_;
};

}  // namespace tideload
