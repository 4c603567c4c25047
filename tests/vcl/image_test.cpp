#include "vcl/image.h"

#include <gtest/gtest.h>

namespace tideload {
namespace {

TEST(ImageTest, DrawsFramesOfItsListOverTheFill) {
    TImageList list(32, 32, 8, clWhite);
    TImage image("image", nullptr);
    image.Fill(clCream);
    EXPECT_EQ(image.FrameList(), nullptr);
    EXPECT_EQ(image.FillColor(), clCream);
    EXPECT_TRUE(image.DrawFrame(list, 7));
    EXPECT_EQ(image.FrameList(), &list);
    EXPECT_EQ(image.FrameIndex(), 7);

    EXPECT_FALSE(image.DrawFrame(list, 8));
    EXPECT_FALSE(image.DrawFrame(list, -1));
    EXPECT_EQ(image.FrameIndex(), 7) << "a frame outside the list leaves the picture";

    image.Fill(clCream);
    EXPECT_EQ(image.FrameIndex(), -1);
}

TEST(ImageTest, RedrawingTheSameFrameIsSilent) {
    TImageList list(120, 32, 6, clWhite);
    TImage image("image", nullptr);
    int changes = 0;
    image.OnChanged = [&](TControl&) { ++changes; };
    image.DrawFrame(list, 4);
    image.DrawFrame(list, 4);
    image.SetTransparent(true, clWhite);
    image.SetTransparent(true, clWhite);
    EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace tideload
