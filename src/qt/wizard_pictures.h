#pragma once

#include <QPixmap>
#include <map>
#include <string>
#include <utility>

#include "qt/picture_source.h"

namespace tideload {

// The pictures of the wizard's form: image lists are told apart by their
// frame size (120 x 32 connection, 32 x 32 two-way link, 150 x 41 logo),
// fixed pictures by the image control's name. Drawn once, then kept.
class WizardPictures : public PictureSource {
  public:
    QPixmap Frame(const TImageList& list, int index) const override;
    QPixmap Fixed(std::string_view imageName) const override;

  private:
    mutable std::map<std::pair<std::string, int>, QPixmap> cache_;
};

}  // namespace tideload
