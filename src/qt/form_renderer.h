#pragma once

#include <QWidget>
#include <functional>
#include <unordered_map>
#include <vector>

#include "vcl/application.h"
#include "vcl/controls.h"
#include "vcl/page_control.h"

namespace tideload {

class PictureSource;

// Mirrors a tree of control models in Qt widgets: one widget per control,
// placed by the model's bounds in its parent's widget, updated whenever the
// model reports a change, and forwarding the user's clicks, double clicks,
// typing and choices to the model, which runs the form's handlers. An
// exception that escapes a handler is shown by the application.
class FormRenderer {
  public:
    FormRenderer(TApplication& application, const PictureSource& pictures)
        : application_(application), pictures_(pictures) {}
    // Unbinds every model, so that models which outlive the widgets stay safe.
    ~FormRenderer();
    FormRenderer(const FormRenderer&) = delete;
    FormRenderer& operator=(const FormRenderer&) = delete;

    // Builds widgets for the children of `root` inside `rootWidget`; the
    // root's own changes (caption, size, visibility) go to `onRootChanged`.
    void Build(TControl& root, QWidget& rootWidget, std::function<void(TControl&)> onRootChanged);

    // The widget that shows `model`; null when it has none.
    QWidget* WidgetOf(const TControl& model) const;

    // Presses the shown and enabled speed button that is the page's default
    // (Enter) or its cancel (Esc); false when none is shown.
    bool PressPageButton(bool cancel);
    // Puts the keyboard focus on the page's default button; while it is
    // hidden or disabled, on nothing, so that Enter waits for it.
    void FocusPage(const TTabSheet& sheet);

  private:
    QWidget* Create(TControl& model, QWidget& parent);
    void BuildChildren(TControl& model, QWidget& widget);
    // Tab goes through the controls as they read on the page: top to
    // bottom, then left to right.
    void OrderTabs(QWidget& rootWidget);
    // Runs a call from the user into the models, showing an exception that
    // escapes it.
    void Forward(const std::function<void()>& call);

    TApplication& application_;
    const PictureSource& pictures_;
    std::unordered_map<const TControl*, QWidget*> widgets_;
    std::vector<TControl*> bound_;
};

}  // namespace tideload
