// The log panel on screens of every height: the design where it fits, else
// the strip above the memos and then the memos give way, never the wizard.

#include "wizard/log_panel_fit.h"

#include <ostream>

#include "wizard_fixture.h"

namespace tideload::test {
namespace {

// A panel of the form's kind, held fixed here so that the cases keep their
// meaning when the form's own design changes: the wizard 430 high, a strip
// of 81, memos of 274, the status bar of 23.
constexpr LogPanelDesign kDesign{430, 81, 274, 23};

struct FitCase {
    const char* legend;
    int room;  // the client height the screen allows, in the form's pixels
    int height;
    int strip;
    int memos;
};

void PrintTo(const FitCase& fit, std::ostream* out) {
    *out << fit.legend;
}

const FitCase kFitCases[] = {
    {"room_to_spare_keeps_the_design", 1000, 808, 81, 274},
    {"exactly_the_design", 808, 808, 81, 274},
    {"a_little_short_only_the_strip_gives_way", 780, 780, 53, 274},
    {"screen_1366x768_at_100_percent", 691, 691, 8, 230},
    {"screen_1920x1080_at_150_percent", 634, 634, 8, 173},
    {"too_short_for_the_least_layout", 500, 581, 8, 120},
};

std::string FitName(const ::testing::TestParamInfo<FitCase>& param) {
    return param.param.legend;
}

class LogPanelFitTest : public WizardTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(LogPanelFitTest, TheMemosAndTheStatusBarFollowTheRoom) {
    const FitCase& fit = GetParam();
    FitLogPanel(*form, kDesign, fit.room);
    EXPECT_EQ(form->Height(), fit.height);
    EXPECT_EQ(form->Panel2.Height(), fit.strip);
    for (const TMemo* memo : {&form->MemoTX, &form->MemoRX}) {
        EXPECT_EQ(memo->Top(), fit.strip) << memo->Name();
        EXPECT_EQ(memo->Height(), fit.memos) << memo->Name();
    }
    EXPECT_EQ(form->PanelView.Top(), 430) << "the wizard above keeps its height";
    EXPECT_EQ(form->PanelView.Height(), fit.strip + fit.memos);
    EXPECT_EQ(form->StatusBar1.Top(), 430 + fit.strip + fit.memos);
    EXPECT_EQ(form->StatusBar1.Top() + form->StatusBar1.Height(), fit.height)
        << "the status bar ends the form";

    // On a taller screen (the window moved there) the design comes back.
    FitLogPanel(*form, kDesign, 2000);
    EXPECT_EQ(form->Height(), 808);
    EXPECT_EQ(form->MemoRX.Height(), 274);
    EXPECT_EQ(form->StatusBar1.Top(), 785);
}

INSTANTIATE_TEST_SUITE_P(Screens, LogPanelFitTest, ::testing::ValuesIn(kFitCases), FitName);

class LogPanelDesignTest : public WizardTest {};

TEST_F(LogPanelDesignTest, TheFormsPanelAddsUpToWhereItsStatusBarEnds) {
    const LogPanelDesign design = LogPanelDesignOf(*form);
    EXPECT_EQ(design.top, form->Height()) << "the panel starts below the wizard, closed";
    EXPECT_EQ(design.FullHeight(), form->StatusBar1.Top() + form->StatusBar1.Height());
    EXPECT_EQ(form->MemoTX.Top(), design.strip);
    EXPECT_EQ(form->MemoRX.Height(), design.memos);
    // Fitted to its own height, the design stands.
    FitLogPanel(*form, design, design.FullHeight());
    EXPECT_EQ(form->Height(), design.FullHeight());
    EXPECT_EQ(form->MemoRX.Height(), design.memos);
}

}  // namespace
}  // namespace tideload::test
