#pragma once

#include "vcl/controls.h"

namespace tideload {

// A list of equal-sized pictures. The pictures themselves belong to the
// renderer; the model knows their size, count and background.
class TImageList : public TComponent {
  public:
    TImageList(int width, int height, int count, TColor bkColor)
        : width_(width), height_(height), count_(count), bkColor_(bkColor) {}

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Count() const { return count_; }
    TColor BkColor() const { return bkColor_; }

  private:
    int width_;
    int height_;
    int count_;
    TColor bkColor_;
};

// An image control that shows one frame of an image list over a filled
// background. The model records which frame is drawn, not pixels.
class TImage : public TControl {
  public:
    using TControl::TControl;
    TControlKind Kind() const override { return TControlKind::Image; }

    const TImageList* FrameList() const { return frameList_; }
    int FrameIndex() const { return frameIndex_; }
    TColor FillColor() const { return fillColor_; }
    bool Transparent() const { return transparent_; }
    TColor TransparentColor() const { return transparentColor_; }
    bool Stretch() const { return stretch_; }

    // Paints the whole client area with one colour and forgets the frame.
    void Fill(TColor color);
    void SetTransparent(bool transparent, TColor transparentColor);
    void SetStretch(bool stretch) { Store(stretch_, stretch); }
    // Copies frame `index` of `list` into the picture. A frame outside the
    // list leaves the picture as it is and gives false.
    bool DrawFrame(const TImageList& list, int index);

    TNotifyEvent OnClick;
    // The user's click; ignored while the image is unreachable.
    void Click();

  private:
    const TImageList* frameList_ = nullptr;
    int frameIndex_ = -1;
    TColor fillColor_ = clWhite;
    bool transparent_ = false;
    TColor transparentColor_ = clWhite;
    bool stretch_ = false;
};

}  // namespace tideload
