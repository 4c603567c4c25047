#include "vcl/image.h"

namespace tideload {

void TImage::Fill(TColor color) {
    if (fillColor_ == color && frameList_ == nullptr) {
        return;
    }
    fillColor_ = color;
    frameList_ = nullptr;
    frameIndex_ = -1;
    Changed();
}

void TImage::SetTransparent(bool transparent, TColor transparentColor) {
    if (transparent == transparent_ && transparentColor == transparentColor_) {
        return;
    }
    transparent_ = transparent;
    transparentColor_ = transparentColor;
    Changed();
}

bool TImage::DrawFrame(const TImageList& list, int index) {
    if (index < 0 || index >= list.Count()) {
        return false;
    }
    if (frameList_ == &list && frameIndex_ == index) {
        return true;
    }
    frameList_ = &list;
    frameIndex_ = index;
    Changed();
    return true;
}

void TImage::Click() {
    if (Reachable() && OnClick) {
        OnClick(this);
    }
}

}  // namespace tideload
