#include "qt/wizard_pictures.h"

#include "pictures/wizard_picture_catalogue.h"
#include "qt/qt_drawing_painter.h"

namespace tideload {
namespace {

QPixmap Paint(const std::optional<Drawing>& drawing) {
    return drawing ? PaintDrawing(*drawing) : QPixmap();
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
    QPixmap picture = Paint(FrameDrawing(list.Width(), list.Height(), index));
    cache_[key] = picture;
    return picture;
}

QPixmap WizardPictures::Fixed(std::string_view imageName) const {
    const std::pair<std::string, int> key{std::string(imageName), -1};
    if (const auto found = cache_.find(key); found != cache_.end()) {
        return found->second;
    }
    QPixmap picture = Paint(FixedDrawing(imageName));
    cache_[key] = picture;
    return picture;
}

}  // namespace tideload
