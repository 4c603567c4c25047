#include "gui/wizard_pictures.h"

#include "gui/pictures.h"

namespace tideload {
namespace {

QPixmap DrawFixed(std::string_view name) {
    if (name == "ImageStartTitle") {
        return DrawPageIcon(PageIcon::Start);
    }
    if (name == "ImageConnectDevice") {
        return DrawPageIcon(PageIcon::Connect);
    }
    if (name == "ImageFrmVer") {
        return DrawPageIcon(PageIcon::Version);
    }
    if (name == "ImageFrmUpg") {
        return DrawPageIcon(PageIcon::Upgrade);
    }
    if (name == "ImageFrmVerOriginal") {
        return DrawDevice(false);
    }
    if (name == "ImageFrmVerNew") {
        return DrawDevice(true);
    }
    if (name == "ImageFrmVerTo") {
        return DrawArrow();
    }
    if (name == "Image2") {
        return DrawBackground(QSize(552, 380));
    }
    return {};
}

}  // namespace

QPixmap WizardPictures::Frame(const TImageList& list, int index) const {
    if (index < 0 || index >= list.Count()) {
        return {};
    }
    const std::pair<std::string, int> key{
        std::to_string(list.Width()) + "x" + std::to_string(list.Height()), index};
    if (const auto found = cache_.find(key); found != cache_.end()) {
        return found->second;
    }
    QPixmap picture;
    if (list.Width() == 120 && list.Height() == 32 && index < ConnectToDeviceFrames) {
        picture = DrawConnectToDevice(index);
    } else if (list.Width() == 32 && list.Height() == 32 && index < ConnectTwoWayFrames) {
        picture = DrawConnectTwoWay(index);
    } else if (list.Width() == 150 && list.Height() == 41 && index == 0) {
        picture = DrawLogo();
    }
    cache_[key] = picture;
    return picture;
}

QPixmap WizardPictures::Fixed(std::string_view imageName) const {
    const std::pair<std::string, int> key{std::string(imageName), -1};
    if (const auto found = cache_.find(key); found != cache_.end()) {
        return found->second;
    }
    QPixmap picture = DrawFixed(imageName);
    cache_[key] = picture;
    return picture;
}

}  // namespace tideload
