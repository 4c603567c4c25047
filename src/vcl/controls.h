#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/component.h"
#include "vcl/graphics.h"

namespace tideload {

enum class TAlignment { LeftJustify, RightJustify, Center };

// What a control is, for a renderer: one switch on it instead of trying each
// class in turn. A static text is shown as a label.
enum class TControlKind {
    Form,
    Panel,
    Bevel,
    Label,
    SpeedButton,
    RadioButton,
    ComboBox,
    Edit,
    ProgressBar,
    Memo,
    StatusBar,
    Shape,
    Image,
    PageControl,
    TabSheet,
};

// The common part of every control: place, visibility, caption, colours,
// font and the free Tag. Each setter that changes a value calls OnChanged, so
// that a renderer can mirror the model; setting an equal value is silent.
// Controls form a tree through their parent, which a renderer walks.
class TControl : public TComponent {
  public:
    TControl(std::string_view name, TControl* parent);
    ~TControl() override;

    virtual TControlKind Kind() const = 0;
    const std::string& Name() const { return name_; }
    TControl* Parent() const { return parent_; }
    const std::vector<TControl*>& Children() const { return children_; }

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetBounds(int left, int top, int width, int height);
    // The width left right of the control's place, from the first ancestor
    // whose width the design gives (tab sheets take their page control's);
    // its own width without one. Renderers let text run that far.
    int RoomToTheRight() const;
    void SetHeight(int height);
    void SetWidth(int width);

    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string_view caption);

    TColor Color() const { return color_; }
    void SetColor(TColor color);
    const TFont& Font() const { return font_; }
    void SetFont(const TFont& font);
    void SetFontColor(TColor color);

    // Free for the program's own use; not rendered.
    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }

    std::function<void(TControl&)> OnChanged;

  protected:
    void Changed();
    template <typename T>
    void Store(T& field, const T& value) {
        if (!(field == value)) {
            field = value;
            Changed();
        }
    }
    // The user can reach the control: it and its parents are visible and enabled.
    bool Reachable() const;

  private:
    std::string name_;
    TControl* parent_;
    std::vector<TControl*> children_;
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
    std::string caption_;
    TColor color_ = clWhite;
    TFont font_;
    int tag_ = 0;
};

// Panels and bevels: containers and frames with no behaviour of their own.
class TPanel : public TControl {
  public:
    using TControl::TControl;
    TControlKind Kind() const override { return TControlKind::Panel; }
};

class TBevel : public TControl {
  public:
    using TControl::TControl;
    TControlKind Kind() const override { return TControlKind::Bevel; }
};

class TLabel : public TControl {
  public:
    using TControl::TControl;
    TControlKind Kind() const override { return TControlKind::Label; }

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment) { Store(alignment_, alignment); }
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool transparent) { Store(transparent_, transparent); }

    // The user's click and double click; ignored while the label is unreachable.
    void Click();
    void DblClick();

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;

  private:
    TAlignment alignment_ = TAlignment::LeftJustify;
    bool transparent_ = true;
};

class TStaticText : public TLabel {
  public:
    using TLabel::TLabel;
};

// A flat button. With a GroupIndex it stays down after a click; with
// AllowAllUp a click on a down button releases it.
class TSpeedButton : public TControl {
  public:
    using TControl::TControl;
    TControlKind Kind() const override { return TControlKind::SpeedButton; }

    bool Down() const { return down_; }
    void SetDown(bool down) { Store(down_, down); }
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int groupIndex) { groupIndex_ = groupIndex; }
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool allowAllUp) { allowAllUp_ = allowAllUp; }
    bool Flat() const { return flat_; }
    void SetFlat(bool flat) { Store(flat_, flat); }
    const std::string& Hint() const { return hint_; }
    void SetHint(std::string_view hint) { Store(hint_, std::string(hint)); }
    // The button that Enter (Default) or Esc (Cancel) presses while its
    // page shows it; set once at design.
    bool Default() const { return default_; }
    void SetDefault(bool isDefault) { default_ = isDefault; }
    bool Cancel() const { return cancel_; }
    void SetCancel(bool isCancel) { cancel_ = isCancel; }

    // The user's click: sets the down state by the group rules, then runs OnClick.
    void Click();

    TNotifyEvent OnClick;

  private:
    bool down_ = false;
    int groupIndex_ = 0;
    bool allowAllUp_ = false;
    bool flat_ = false;
    bool default_ = false;
    bool cancel_ = false;
    std::string hint_;
};

// Checking a radio button unchecks the radio buttons beside it (same parent)
// and runs its OnClick, whether the user clicked it or the program checked it.
class TRadioButton : public TControl {
  public:
    using TControl::TControl;
    TControlKind Kind() const override { return TControlKind::RadioButton; }

    bool Checked() const { return checked_; }
    void SetChecked(bool checked);
    void Click();

    TNotifyEvent OnClick;

  private:
    bool checked_ = false;
};

// An editable combo box: a list of items, the selected index (-1 for none)
// and the text in its edit field.
class TComboBox : public TControl {
  public:
    using TControl::TControl;
    TControlKind Kind() const override { return TControlKind::ComboBox; }

    const std::vector<std::string>& Items() const { return items_; }
    void Clear();
    void AddItem(std::string_view item);

    int ItemIndex() const { return itemIndex_; }
    // Selecting an item copies it into the text; an index outside the list
    // selects nothing and leaves the text as it is.
    void SetItemIndex(int index);

    const std::string& Text() const { return text_; }
    // Setting the text selects the item equal to it, or none.
    void SetText(std::string_view text);

    // Longest text the user may type; 0 for no limit.
    std::size_t MaxLength() const { return maxLength_; }
    void SetMaxLength(std::size_t maxLength) { maxLength_ = maxLength; }

    // The user types a text or picks an item; both run OnChange. A typed text
    // longer than MaxLength is refused: nothing changes and the result is false.
    bool UserType(std::string_view text);
    void UserSelect(int index);

    TNotifyEvent OnChange;

  private:
    std::vector<std::string> items_;
    int itemIndex_ = -1;
    std::string text_;
    std::size_t maxLength_ = 0;
};

class TEdit : public TControl {
  public:
    using TControl::TControl;
    TControlKind Kind() const override { return TControlKind::Edit; }

    const std::string& Text() const { return text_; }
    void SetText(std::string_view text) { Store(text_, std::string(text)); }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly) { Store(readOnly_, readOnly); }

  private:
    std::string text_;
    bool readOnly_ = false;
};

class TProgressBar : public TControl {
  public:
    using TControl::TControl;
    TControlKind Kind() const override { return TControlKind::ProgressBar; }

    int Min() const { return min_; }
    int Max() const { return max_; }
    void SetRange(int min, int max);
    int Position() const { return position_; }
    // Held inside Min..Max, as the platform's bar does.
    void SetPosition(int position);
    int Step() const { return step_; }
    void SetStep(int step) { step_ = step; }
    bool Smooth() const { return smooth_; }
    void SetSmooth(bool smooth) { Store(smooth_, smooth); }

  private:
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    int step_ = 10;
    bool smooth_ = false;
};

// One item of a control's context menu.
struct TMenuItem {
    std::string Caption;
    std::function<void()> OnClick;
};

// A text log. Only the newest MaxLines lines are kept so that a long run
// cannot grow it without bound.
class TMemo : public TControl {
  public:
    static constexpr std::size_t MaxLines = 20000;

    using TControl::TControl;
    TControlKind Kind() const override { return TControlKind::Memo; }

    const std::vector<std::string>& Lines() const { return lines_; }
    void AddLine(std::string_view line);
    void ClearLines();
    bool ScrollBarVertical() const { return scrollBarVertical_; }
    void SetScrollBarVertical(bool vertical) { Store(scrollBarVertical_, vertical); }

    // Called after each added line (OnChanged is not, to keep logging cheap).
    std::function<void(TMemo&, const std::string&)> OnLineAdded;
    // The context menu (right click, or the menu key), set once at design.
    std::vector<TMenuItem> PopupItems;

  private:
    std::vector<std::string> lines_;
    bool scrollBarVertical_ = false;
};

class TStatusBar : public TControl {
  public:
    struct Panel {
        int Width = 0;
        std::string Text;
    };

    using TControl::TControl;
    TControlKind Kind() const override { return TControlKind::StatusBar; }

    const std::vector<Panel>& Panels() const { return panels_; }
    void AddPanel(int width, std::string_view text);
    // An index outside the panels is ignored.
    void SetPanelText(int index, std::string_view text);

  private:
    std::vector<Panel> panels_;
};

enum class TShapeType { Rectangle, RoundRect, Circle };

class TShape : public TControl {
  public:
    using TControl::TControl;
    TControlKind Kind() const override { return TControlKind::Shape; }

    TShapeType Shape() const { return shape_; }
    void SetShape(TShapeType shape) { Store(shape_, shape); }
    TColor BrushColor() const { return brushColor_; }
    void SetBrushColor(TColor color) { Store(brushColor_, color); }
    TColor PenColor() const { return penColor_; }
    void SetPenColor(TColor color) { Store(penColor_, color); }

  private:
    TShapeType shape_ = TShapeType::Rectangle;
    TColor brushColor_ = clWhite;
    TColor penColor_ = clBlack;
};

}  // namespace tideload
