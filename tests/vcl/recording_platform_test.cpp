#include "vcl/recording_platform.h"

#include <gtest/gtest.h>

namespace tideload {
namespace {

TEST(RecordingPlatformTest, AnswersFromItsScriptThenOk) {
    RecordingPlatform platform;
    platform.ScriptAnswer(TModalResult::Cancel);
    EXPECT_EQ(
        platform.MessageBox("q", "c", TMsgButtons::OkCancel, TMsgIcon::Warning, TModalResult::Ok),
        TModalResult::Cancel);
    EXPECT_EQ(
        platform.MessageBox("q", "c", TMsgButtons::OkCancel, TMsgIcon::Warning, TModalResult::Ok),
        TModalResult::Ok);
    platform.ShowMessage("plain");
    platform.Pause(2000);
    EXPECT_EQ(platform.BoxTexts(), (std::vector<std::string>{"q", "q", "plain"}));
    EXPECT_EQ(platform.Entries().back().milliseconds, 2000);
}

// Without a scripted answer the box gets Enter: its default button, which
// only a box with Cancel can make Cancel.
TEST(RecordingPlatformTest, UnscriptedBoxesAnswerWithTheirDefaultButton) {
    struct Case {
        const char* legend;
        TMsgButtons buttons;
        TModalResult defaultAnswer;
        TModalResult expected;
    };
    const Case cases[] = {
        {"OK and Cancel, OK first", TMsgButtons::OkCancel, TModalResult::Ok, TModalResult::Ok},
        {"OK and Cancel, Cancel first", TMsgButtons::OkCancel, TModalResult::Cancel,
         TModalResult::Cancel},
        {"OK alone", TMsgButtons::Ok, TModalResult::Cancel, TModalResult::Ok},
    };
    for (const Case& c : cases) {
        RecordingPlatform platform;
        EXPECT_EQ(platform.MessageBox("q", "c", c.buttons, TMsgIcon::Warning, c.defaultAnswer),
                  c.expected)
            << c.legend;
        ASSERT_EQ(platform.Entries().size(), 1u);
        EXPECT_EQ(platform.Entries()[0].defaultAnswer, c.defaultAnswer) << c.legend;
    }
}

TEST(RecordingPlatformTest, RunsTheModalLoopHookBeforeAnswering) {
    RecordingPlatform platform;
    std::vector<std::string> seen;
    platform.WhileBoxOpen = [&](const RecordingPlatform::Entry& entry) {
        seen.push_back(entry.caption);
        platform.ShowMessage("inner");
    };
    platform.ScriptAnswer(TModalResult::Cancel);
    EXPECT_EQ(platform.MessageBox("outer", "Exit!     ", TMsgButtons::OkCancel, TMsgIcon::Warning,
                                  TModalResult::Ok),
              TModalResult::Cancel);
    EXPECT_EQ(seen, std::vector<std::string>{"Exit!     "});
    EXPECT_EQ(platform.BoxTexts(), (std::vector<std::string>{"outer", "inner"}));
}

}  // namespace
}  // namespace tideload
