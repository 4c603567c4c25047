#include "vcl/recording_platform.h"

#include <gtest/gtest.h>

namespace tideload {
namespace {

TEST(RecordingPlatformTest, AnswersFromItsScriptThenOk) {
    RecordingPlatform platform;
    platform.ScriptAnswer(TModalResult::Cancel);
    EXPECT_EQ(platform.MessageBox("q", "c", TMsgButtons::OkCancel, TMsgIcon::Warning),
              TModalResult::Cancel);
    EXPECT_EQ(platform.MessageBox("q", "c", TMsgButtons::OkCancel, TMsgIcon::Warning),
              TModalResult::Ok);
    platform.ShowMessage("plain");
    platform.Pause(2000);
    EXPECT_EQ(platform.BoxTexts(), (std::vector<std::string>{"q", "q", "plain"}));
    EXPECT_EQ(platform.Entries().back().milliseconds, 2000);
}

TEST(RecordingPlatformTest, RunsTheModalLoopHookBeforeAnswering) {
    RecordingPlatform platform;
    std::vector<std::string> seen;
    platform.WhileBoxOpen = [&](const RecordingPlatform::Entry& entry) {
        seen.push_back(entry.caption);
        platform.ShowMessage("inner");
    };
    platform.ScriptAnswer(TModalResult::Cancel);
    EXPECT_EQ(platform.MessageBox("outer", "Exit!     ", TMsgButtons::OkCancel, TMsgIcon::Warning),
              TModalResult::Cancel);
    EXPECT_EQ(seen, std::vector<std::string>{"Exit!     "});
    EXPECT_EQ(platform.BoxTexts(), (std::vector<std::string>{"outer", "inner"}));
}

}  // namespace
}  // namespace tideload
