#include "qt/pictures.h"

#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <vector>

#include "gui_fixture.h"
#include "qt/wizard_pictures.h"

namespace tideload::test {
namespace {

struct SizeCase {
    const char* legend;
    std::function<QPixmap()> draw;
    QSize size;
};

TEST(PicturesTest, EachPictureHasTheSizeTheFormUses) {
    const SizeCase cases[] = {
        {"logo", [] { return DrawLogo(); }, QSize(150, 41)},
        {"start icon", [] { return DrawPageIcon(PageIcon::Start); }, QSize(32, 32)},
        {"connect icon", [] { return DrawPageIcon(PageIcon::Connect); }, QSize(32, 32)},
        {"version icon", [] { return DrawPageIcon(PageIcon::Version); }, QSize(32, 32)},
        {"upgrade icon", [] { return DrawPageIcon(PageIcon::Upgrade); }, QSize(32, 32)},
        {"device, current", [] { return DrawDevice(false); }, QSize(48, 48)},
        {"device, new", [] { return DrawDevice(true); }, QSize(48, 48)},
        {"arrow", [] { return DrawArrow(); }, QSize(48, 48)},
        {"connection", [] { return DrawConnectToDevice(5); }, QSize(120, 32)},
        {"two-way link", [] { return DrawConnectTwoWay(3); }, QSize(32, 32)},
        {"program icon", [] { return DrawAppIcon(48); }, QSize(48, 48)},
    };
    for (const SizeCase& c : cases) {
        const QPixmap picture = c.draw();
        EXPECT_EQ(picture.size(), c.size) << c.legend;
    }
}

// The logo and the connection frames are shown with white keyed out, so
// white in them would punch holes.
TEST(PicturesTest, KeyedPicturesHoldNoOpaqueWhite) {
    std::vector<std::pair<std::string, QPixmap>> keyed{{"logo", DrawLogo()}};
    for (int frame = 0; frame < ConnectToDeviceFrames; ++frame) {
        keyed.emplace_back("connection " + std::to_string(frame), DrawConnectToDevice(frame));
    }
    for (int frame = 0; frame < ConnectTwoWayFrames; ++frame) {
        keyed.emplace_back("two-way " + std::to_string(frame), DrawConnectTwoWay(frame));
    }
    for (const auto& [legend, picture] : keyed) {
        const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
        int white = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                white += image.pixel(x, y) == 0xFFFFFFFFu ? 1 : 0;
            }
        }
        EXPECT_EQ(white, 0) << legend;
    }
}

TEST(PicturesTest, ConnectionStatesAndAnimationStepsLookDifferent) {
    EXPECT_NE(DrawConnectToDevice(4).toImage(), DrawConnectToDevice(5).toImage());
    for (int a = 0; a < ConnectTwoWayFrames; ++a) {
        for (int b = a + 1; b < ConnectTwoWayFrames; ++b) {
            EXPECT_NE(DrawConnectTwoWay(a).toImage(), DrawConnectTwoWay(b).toImage())
                << a << " vs " << b;
        }
    }
}

void CollectImages(TControl& control, std::vector<TImage*>& images) {
    if (auto* image = dynamic_cast<TImage*>(&control)) {
        images.push_back(image);
    }
    for (TControl* child : control.Children()) {
        CollectImages(*child, images);
    }
}

TEST(WizardPicturesTest, EveryImageOfTheFormAndEveryFrameOfItsListsHasAPicture) {
    RecordingPlatform platform;
    TApplication application(platform);
    NoPorts ports;
    TForm1 form(application, EditionFirmware, ports);
    WizardPictures pictures;

    std::vector<TImage*> images;
    CollectImages(form, images);
    EXPECT_EQ(images.size(), 11u);
    for (TImage* image : images) {
        const QPixmap shown = image->FrameList() != nullptr
                                  ? pictures.Frame(*image->FrameList(), image->FrameIndex())
                                  : pictures.Fixed(image->Name());
        EXPECT_FALSE(shown.isNull()) << image->Name();
    }
    for (const TImageList* list :
         {&form.ImageListConnectToDevice, &form.ImageListConnectTwoWay, &form.ImageList_Company}) {
        for (int frame = 0; frame < list->Count(); ++frame) {
            const QPixmap picture = pictures.Frame(*list, frame);
            EXPECT_EQ(picture.size(), QSize(list->Width(), list->Height()))
                << list->Width() << " frame " << frame;
        }
        EXPECT_TRUE(pictures.Frame(*list, list->Count()).isNull());
    }
}

}  // namespace
}  // namespace tideload::test
