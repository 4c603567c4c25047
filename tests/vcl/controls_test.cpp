#include "vcl/controls.h"

#include <gtest/gtest.h>

namespace tideload {
namespace {

// Counts the change notifications of a control.
struct ChangeCounter {
    explicit ChangeCounter(TControl& control) {
        control.OnChanged = [this](TControl&) { ++count; };
    }
    int count = 0;
};

TEST(ControlTest, SettersNotifyOnlyRealChanges) {
    TLabel label("label", nullptr);
    ChangeCounter changes(label);
    label.SetCaption("a");
    label.SetCaption("a");
    label.SetFontColor(clRed);
    label.SetFontColor(clRed);
    label.SetVisible(true);
    label.SetTag(5);
    EXPECT_EQ(changes.count, 2);
    EXPECT_EQ(label.Font().Color, clRed);
    EXPECT_EQ(label.Tag(), 5);
}

TEST(ControlTest, ChildrenFollowTheirParent) {
    TPanel panel("panel", nullptr);
    {
        TLabel label("label", &panel);
        ASSERT_EQ(panel.Children().size(), 1u);
        EXPECT_EQ(panel.Children()[0], &label);
        EXPECT_EQ(label.Parent(), &panel);
    }
    EXPECT_TRUE(panel.Children().empty());
}

TEST(ControlTest, RoomToTheRightComesFromTheFirstAncestorWithAWidth) {
    TPanel page("page", nullptr);
    page.SetBounds(0, 0, 400, 300);
    TPanel sheet("sheet", &page);  // no width of its own, like a tab sheet
    TLabel label("label", &sheet);
    label.SetBounds(30, 10, 100, 13);
    EXPECT_EQ(label.RoomToTheRight(), 370);
    sheet.SetBounds(0, 0, 200, 300);
    EXPECT_EQ(label.RoomToTheRight(), 170);
    TLabel alone("alone", nullptr);
    alone.SetBounds(30, 10, 100, 13);
    EXPECT_EQ(alone.RoomToTheRight(), 100) << "without an ancestor its own width";
}

TEST(ControlTest, ClicksReachOnlyReachableControls) {
    TPanel panel("panel", nullptr);
    TLabel label("label", &panel);
    int clicks = 0;
    label.OnClick = [&](TObject* sender) {
        EXPECT_EQ(sender, &label);
        ++clicks;
    };
    label.Click();
    panel.SetVisible(false);
    label.Click();
    panel.SetVisible(true);
    label.SetEnabled(false);
    label.Click();
    EXPECT_EQ(clicks, 1);
}

struct SpeedCase {
    const char* legend;
    int groupIndex;
    bool allowAllUp;
    std::vector<bool> downAfterClicks;
};

class SpeedButtonClicks : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(SpeedButtonClicks, DownStateChangesBeforeTheHandlerRuns) {
    const SpeedCase& c = GetParam();
    TSpeedButton button("button", nullptr);
    button.SetGroupIndex(c.groupIndex);
    button.SetAllowAllUp(c.allowAllUp);
    std::vector<bool> seen;
    button.OnClick = [&](TObject*) { seen.push_back(button.Down()); };
    for (std::size_t i = 0; i < c.downAfterClicks.size(); ++i) {
        button.Click();
    }
    EXPECT_EQ(seen, c.downAfterClicks) << c.legend;
}

INSTANTIATE_TEST_SUITE_P(
    Groups, SpeedButtonClicks,
    ::testing::Values(SpeedCase{"plain button never stays down", 0, false, {false, false}},
                      SpeedCase{"grouped button stays down", 101, false, {true, true}},
                      SpeedCase{
                          "grouped, all up allowed: toggles", 101, true, {true, false, true}}));

TEST(RadioButtonTest, CheckingUnchecksSiblingsAndRunsTheHandlerOnce) {
    TPanel panel("panel", nullptr);
    TRadioButton manual("manual", &panel);
    TRadioButton automatic("automatic", &panel);
    TPanel elsewhere("elsewhere", nullptr);
    TRadioButton other("other", &elsewhere);
    manual.SetChecked(true);
    other.SetChecked(true);
    int clicks = 0;
    manual.OnClick = [&](TObject*) { ++clicks; };
    automatic.OnClick = [&](TObject*) { ++clicks; };

    automatic.Click();
    EXPECT_TRUE(automatic.Checked());
    EXPECT_FALSE(manual.Checked());
    EXPECT_TRUE(other.Checked()) << "another parent is another group";
    EXPECT_EQ(clicks, 1);

    automatic.Click();
    EXPECT_EQ(clicks, 1) << "checking a checked button changes nothing";
    manual.SetChecked(true);
    EXPECT_EQ(clicks, 2) << "the program checking it acts as a click";
}

TEST(ComboBoxTest, ItemIndexAndTextFollowEachOther) {
    TComboBox box("box", nullptr);
    box.AddItem("ttyUSB0");
    box.AddItem("ttyUSB1");
    box.SetItemIndex(1);
    EXPECT_EQ(box.Text(), "ttyUSB1");
    box.SetText("ttyUSB0");
    EXPECT_EQ(box.ItemIndex(), 0);
    box.SetText("/dev/pts/4");
    EXPECT_EQ(box.ItemIndex(), -1);
    EXPECT_EQ(box.Text(), "/dev/pts/4");
    box.SetItemIndex(7);
    EXPECT_EQ(box.ItemIndex(), -1);
    EXPECT_EQ(box.Text(), "/dev/pts/4");
    box.Clear();
    EXPECT_TRUE(box.Items().empty());
    EXPECT_EQ(box.Text(), "");
}

TEST(ComboBoxTest, UserInputRunsOnChangeAndRespectsTheLimit) {
    TComboBox box("box", nullptr);
    box.AddItem("115200");
    box.SetMaxLength(4);
    int changes = 0;
    box.OnChange = [&](TObject*) { ++changes; };
    EXPECT_TRUE(box.UserType("ttyS"));
    EXPECT_FALSE(box.UserType("ttyS1"));
    EXPECT_EQ(box.Text(), "ttyS");
    box.UserSelect(0);
    EXPECT_EQ(box.Text(), "115200");
    box.UserSelect(3);
    EXPECT_EQ(changes, 2);
    box.SetItemIndex(0);
    EXPECT_EQ(changes, 2) << "the program's selection is no user change";
}

TEST(ProgressBarTest, PositionStaysInsideTheRange) {
    TProgressBar bar("bar", nullptr);
    bar.SetPosition(150);
    EXPECT_EQ(bar.Position(), 100);
    bar.SetPosition(-3);
    EXPECT_EQ(bar.Position(), 0);
    bar.SetRange(0, 10);
    bar.SetPosition(7);
    EXPECT_EQ(bar.Position(), 7);
}

TEST(MemoTest, KeepsLinesInOrderAndBoundsItsSize) {
    TMemo memo("memo", nullptr);
    std::string lastAdded;
    memo.OnLineAdded = [&](TMemo&, const std::string& line) { lastAdded = line; };
    for (std::size_t i = 0; i < TMemo::MaxLines + 10; ++i) {
        memo.AddLine(std::to_string(i));
    }
    EXPECT_LE(memo.Lines().size(), TMemo::MaxLines);
    EXPECT_EQ(memo.Lines().back(), std::to_string(TMemo::MaxLines + 9));
    EXPECT_EQ(lastAdded, memo.Lines().back());
    const std::size_t first = std::stoul(memo.Lines().front());
    EXPECT_EQ(first + memo.Lines().size(), TMemo::MaxLines + 10)
        << "the oldest lines go, none in between";
}

TEST(StatusBarTest, PanelsKeepTheirTexts) {
    TStatusBar bar("bar", nullptr);
    bar.AddPanel(100, "Disconnect");
    bar.AddPanel(130, "");
    bar.SetPanelText(1, "2024/01/02 03:04:05");
    bar.SetPanelText(4, "ignored");
    ASSERT_EQ(bar.Panels().size(), 2u);
    EXPECT_EQ(bar.Panels()[0].Text, "Disconnect");
    EXPECT_EQ(bar.Panels()[1].Text, "2024/01/02 03:04:05");
}

TEST(ColourTest, ComponentsComeFromTheStoredOrder) {
    EXPECT_EQ(RedOf(clRed), 0xFF);
    EXPECT_EQ(BlueOf(clBlue), 0xFF);
    EXPECT_EQ(RedOf(clSkyBlue), 0xA6);
    EXPECT_EQ(GreenOf(clSkyBlue), 0xCA);
    EXPECT_EQ(BlueOf(clSkyBlue), 0xF0);
}

}  // namespace
}  // namespace tideload
