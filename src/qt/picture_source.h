#pragma once

#include <QPixmap>
#include <string_view>

#include "vcl/image.h"

namespace tideload {

// Where the renderer gets its pixels: the frames of image lists and the fixed
// pictures of image controls. A null pixmap means "nothing to draw".
class PictureSource {
  public:
    virtual ~PictureSource() = default;

    virtual QPixmap Frame(const TImageList& list, int index) const = 0;
    // The picture designed into the image control of that name.
    virtual QPixmap Fixed(std::string_view imageName) const = 0;
};

}  // namespace tideload
