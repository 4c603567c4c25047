#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>
#include <functional>

#include "vcl/controls.h"
#include "vcl/image.h"

namespace tideload {

class PictureSource;

// A label that reports the user's click and double click.
class ClickLabel : public QLabel {
  public:
    using QLabel::QLabel;

    std::function<void()> onClick;
    std::function<void()> onDoubleClick;

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// A flat button in the manner of a speed button: no frame until the mouse is
// over it, sunken while down.
class FlatButton : public QAbstractButton {
  public:
    explicit FlatButton(QWidget* parent) : QAbstractButton(parent) { setAttribute(Qt::WA_Hover); }

    void SetDownState(bool down);
    // A button that is not flat always shows its raised face.
    void SetFlat(bool flat);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    // Enter presses the focused button, as Space does.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    bool downState_ = false;
    bool flat_ = true;
};

// A shape model drawn with its pen and brush.
class ShapeWidget : public QWidget {
  public:
    ShapeWidget(const TShape& model, QWidget* parent) : QWidget(parent), model_(model) {}

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    const TShape& model_;
};

// A bevel: a lowered box, or a line when it is only a few pixels high.
class BevelWidget : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// An image model: the frame of its image list or its fixed picture, drawn
// with the transparent colour keyed out and stretched when asked.
class ImageWidget : public QWidget {
  public:
    ImageWidget(const TImage& model, const PictureSource& pictures, QWidget* parent)
        : QWidget(parent), model_(model), pictures_(pictures) {}

    // What is drawn now, before stretching; null when nothing is.
    QPixmap CurrentPicture() const;

    std::function<void()> onClick;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    const TImage& model_;
    const PictureSource& pictures_;
};

}  // namespace tideload
