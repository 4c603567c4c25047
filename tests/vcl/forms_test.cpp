#include "vcl/forms.h"

#include <gtest/gtest.h>

#include "vcl/recording_platform.h"

namespace tideload {
namespace {

TEST(FormTest, CloseAsksOnCloseWhichMayRefuse) {
    RecordingPlatform platform;
    TApplication application(platform);
    TForm form("form", application);
    TCloseAction answer = TCloseAction::caNone;
    form.OnClose = [&](TObject* sender, TCloseAction& action) {
        EXPECT_EQ(sender, &form);
        EXPECT_EQ(action, TCloseAction::caHide);
        action = answer;
    };
    form.Close();
    EXPECT_FALSE(form.Closed());
    EXPECT_FALSE(application.Terminated());

    answer = TCloseAction::caFree;
    form.Close();
    EXPECT_TRUE(form.Closed());
    EXPECT_TRUE(application.Terminated());
}

}  // namespace
}  // namespace tideload
