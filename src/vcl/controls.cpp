#include "vcl/controls.h"

#include <algorithm>

namespace tideload {

TControl::TControl(std::string_view name, TControl* parent)
    : TComponent(parent), name_(name), parent_(parent) {
    if (parent_ != nullptr) {
        parent_->children_.push_back(this);
    }
}

TControl::~TControl() {
    if (parent_ != nullptr) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    for (TControl* child : children_) {
        child->parent_ = nullptr;
    }
}

void TControl::Changed() {
    if (OnChanged) {
        OnChanged(*this);
    }
}

bool TControl::Reachable() const {
    for (const TControl* control = this; control != nullptr; control = control->parent_) {
        if (!control->visible_ || !control->enabled_) {
            return false;
        }
    }
    return true;
}

void TControl::SetBounds(int left, int top, int width, int height) {
    if (left == left_ && top == top_ && width == width_ && height == height_) {
        return;
    }
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    Changed();
}

int TControl::RoomToTheRight() const {
    for (const TControl* ancestor = parent_; ancestor != nullptr; ancestor = ancestor->Parent()) {
        if (ancestor->Width() > 0) {
            return ancestor->Width() - left_;
        }
    }
    return width_;
}

void TControl::SetHeight(int height) {
    Store(height_, height);
}
void TControl::SetWidth(int width) {
    Store(width_, width);
}
void TControl::SetVisible(bool visible) {
    Store(visible_, visible);
}
void TControl::SetEnabled(bool enabled) {
    Store(enabled_, enabled);
}
void TControl::SetCaption(std::string_view caption) {
    Store(caption_, std::string(caption));
}
void TControl::SetColor(TColor color) {
    Store(color_, color);
}
void TControl::SetFont(const TFont& font) {
    Store(font_, font);
}

void TControl::SetFontColor(TColor color) {
    TFont font = font_;
    font.Color = color;
    SetFont(font);
}

void TLabel::Click() {
    if (Reachable() && OnClick) {
        OnClick(this);
    }
}

void TLabel::DblClick() {
    if (Reachable() && OnDblClick) {
        OnDblClick(this);
    }
}

void TSpeedButton::Click() {
    if (!Reachable()) {
        return;
    }
    if (groupIndex_ != 0) {
        SetDown(allowAllUp_ ? !down_ : true);
    }
    if (OnClick) {
        OnClick(this);
    }
}

void TRadioButton::SetChecked(bool checked) {
    if (checked == checked_) {
        return;
    }
    checked_ = checked;
    Changed();
    if (!checked) {
        return;
    }
    if (Parent() != nullptr) {
        for (TControl* sibling : Parent()->Children()) {
            auto* radio = dynamic_cast<TRadioButton*>(sibling);
            if (radio != nullptr && radio != this) {
                radio->SetChecked(false);
            }
        }
    }
    if (OnClick) {
        OnClick(this);
    }
}

void TRadioButton::Click() {
    if (Reachable()) {
        SetChecked(true);
    }
}

void TComboBox::Clear() {
    if (items_.empty() && itemIndex_ == -1 && text_.empty()) {
        return;
    }
    items_.clear();
    itemIndex_ = -1;
    text_.clear();
    Changed();
}

void TComboBox::AddItem(std::string_view item) {
    items_.emplace_back(item);
    Changed();
}

void TComboBox::SetItemIndex(int index) {
    if (index < 0 || index >= static_cast<int>(items_.size())) {
        Store(itemIndex_, -1);
        return;
    }
    if (index == itemIndex_ && text_ == items_[static_cast<std::size_t>(index)]) {
        return;
    }
    itemIndex_ = index;
    text_ = items_[static_cast<std::size_t>(index)];
    Changed();
}

void TComboBox::SetText(std::string_view text) {
    const auto found = std::find(items_.begin(), items_.end(), text);
    const int index = found == items_.end() ? -1 : static_cast<int>(found - items_.begin());
    if (text == text_ && index == itemIndex_) {
        return;
    }
    text_ = text;
    itemIndex_ = index;
    Changed();
}

bool TComboBox::UserType(std::string_view text) {
    if (!Reachable() || (maxLength_ > 0 && text.size() > maxLength_)) {
        return false;
    }
    SetText(text);
    if (OnChange) {
        OnChange(this);
    }
    return true;
}

void TComboBox::UserSelect(int index) {
    if (!Reachable() || index < 0 || index >= static_cast<int>(items_.size())) {
        return;
    }
    SetItemIndex(index);
    if (OnChange) {
        OnChange(this);
    }
}

void TProgressBar::SetRange(int min, int max) {
    if (min > max) {
        std::swap(min, max);
    }
    if (min == min_ && max == max_) {
        return;
    }
    min_ = min;
    max_ = max;
    position_ = std::clamp(position_, min_, max_);
    Changed();
}

void TProgressBar::SetPosition(int position) {
    Store(position_, std::clamp(position, min_, max_));
}

void TMemo::AddLine(std::string_view line) {
    if (lines_.size() >= MaxLines) {
        lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(MaxLines / 4));
    }
    lines_.emplace_back(line);
    if (OnLineAdded) {
        OnLineAdded(*this, lines_.back());
    }
}

void TMemo::ClearLines() {
    if (!lines_.empty()) {
        lines_.clear();
        Changed();
    }
}

void TStatusBar::AddPanel(int width, std::string_view text) {
    panels_.push_back(Panel{width, std::string(text)});
    Changed();
}

void TStatusBar::SetPanelText(int index, std::string_view text) {
    if (index < 0 || index >= static_cast<int>(panels_.size())) {
        return;
    }
    Store(panels_[static_cast<std::size_t>(index)].Text, std::string(text));
}

}  // namespace tideload
