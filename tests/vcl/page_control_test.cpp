#include "vcl/page_control.h"

#include <gtest/gtest.h>

namespace tideload {
namespace {

TEST(PageControlTest, OnlyTheActivePageIsVisible) {
    TPageControl pages("pages", nullptr);
    TTabSheet first("first", pages);
    TTabSheet second("second", pages);
    TLabel onSecond("onSecond", &second);
    EXPECT_EQ(pages.ActivePage(), &first);
    EXPECT_FALSE(second.Visible());

    int changes = 0;
    pages.OnChanged = [&](TControl&) { ++changes; };
    pages.SetActivePage(&second);
    EXPECT_EQ(pages.ActivePage(), &second);
    EXPECT_TRUE(second.Visible());
    EXPECT_FALSE(first.Visible());
    EXPECT_EQ(changes, 1);

    int clicks = 0;
    onSecond.OnClick = [&](TObject*) { ++clicks; };
    onSecond.Click();
    pages.SetActivePage(&first);
    onSecond.Click();
    EXPECT_EQ(clicks, 1) << "a control on a hidden page cannot be clicked";
}

TEST(PageControlTest, SheetOfAnotherControlIsIgnored) {
    TPageControl pages("pages", nullptr);
    TTabSheet own("own", pages);
    TPageControl other("other", nullptr);
    TTabSheet foreign("foreign", other);
    pages.SetActivePage(&foreign);
    pages.SetActivePage(nullptr);
    EXPECT_EQ(pages.ActivePage(), &own);
}

TEST(PageControlTest, DestroyedSheetLeavesThePages) {
    TPageControl pages("pages", nullptr);
    TTabSheet kept("kept", pages);
    {
        TTabSheet passing("passing", pages);
        pages.SetActivePage(&passing);
    }
    EXPECT_EQ(pages.Pages(), std::vector<TTabSheet*>{&kept});
    EXPECT_EQ(pages.ActivePage(), nullptr);
    pages.SetActivePage(&kept);
    EXPECT_EQ(pages.ActivePage(), &kept);
}

TEST(PageControlTest, TabVisibilityIsKept) {
    TPageControl pages("pages", nullptr);
    TTabSheet sheet("sheet", pages);
    sheet.SetTabVisible(false);
    EXPECT_FALSE(sheet.TabVisible());
}

}  // namespace
}  // namespace tideload
