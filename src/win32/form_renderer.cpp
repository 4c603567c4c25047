#include "win32/form_renderer.h"

#include <commctrl.h>

#include <algorithm>
#include <exception>
#include <optional>

#include "pictures/wizard_picture_catalogue.h"
#include "vcl/image.h"
#include "vcl/page_control.h"
#include "vcl/win32_utf16.h"
#include "win32/dpi.h"
#include "win32/gdi_drawing_painter.h"
#include "win32/window_text.h"

namespace tideload {
namespace {

// A combo box's window holds its drop-down list too.
constexpr int kDropDownHeight = 200;
// Control IDs of the native controls: the bound index past this, clear of
// IDOK and IDCANCEL, which the dialog keys send.
constexpr int kFirstControlId = 1000;
constexpr UINT_PTR kHoverSubclass = 1;
constexpr COLORREF kDisabledText = RGB(0xa0, 0xa0, 0xa0);

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

void SetWindowTextIfChanged(HWND window, const std::string& text) {
    if (WindowText(window) != text) {
        SetWindowTextUtf8(window, text);
    }
}

bool EffectivelyEnabled(const TControl& model) {
    for (const TControl* control = &model; control != nullptr; control = control->Parent()) {
        if (!control->Enabled()) {
            return false;
        }
    }
    return true;
}

RECT Inflated(RECT area, int dx, int dy) {
    ::InflateRect(&area, dx, dy);
    return area;
}

// The inside of a `place` outlined with a pen `line` pixels wide, whose
// middle runs half a line in from the edge.
RectF OutlineArea(const RECT& place, int line) {
    const double half = line / 2.0;
    return RectF{half, half, static_cast<double>(place.right - place.left - line),
                 static_cast<double>(place.bottom - place.top - line)};
}

void PaintShape(HDC dc, const TShape& shape, const RECT& place, const DpiScale& scale) {
    Drawing d(place.right - place.left, place.bottom - place.top);
    d.SetPen(SolidPen(shape.PenColor(), scale.Line()));
    d.SetBrush(SolidBrush(shape.BrushColor()));
    const RectF area = OutlineArea(place, scale.Line());
    switch (shape.Shape()) {
        case TShapeType::Rectangle:
            d.Rect(area);
            break;
        case TShapeType::RoundRect: {
            const double radius = std::min(area.width, area.height) / 8.0;
            d.RoundedRect(area, radius, radius);
            break;
        }
        case TShapeType::Circle: {
            const double side = std::min(area.width, area.height);
            d.Ellipse(RectF{area.x + area.width / 2 - side / 2, area.y + area.height / 2 - side / 2,
                            side, side});
            break;
        }
    }
    PaintDrawing(dc, d, place.left, place.top);
}

void FillArea(HDC dc, const RECT& area, TColor colour) {
    HBRUSH brush = ::CreateSolidBrush(colour);
    ::FillRect(dc, &area, brush);
    ::DeleteObject(brush);
}

void PaintBevel(HDC dc, const TBevel& bevel, const RECT& place, const DpiScale& scale) {
    const int width = place.right - place.left;
    const int height = place.bottom - place.top;
    const int line = scale.Line();
    if (bevel.Height() <= 4) {
        // An etched line: shade over light.
        FillArea(dc, RECT{place.left, place.top, place.right, place.top + line},
                 Rgb(0x9a, 0xa8, 0xbc));
        FillArea(dc, RECT{place.left, place.top + line, place.right, place.top + 2 * line},
                 Rgb(0xff, 0xff, 0xff));
        return;
    }
    // A sunken well for the button that sits in it.
    Drawing d(width, height);
    d.SetBrush(LinearGradient({0, 0}, {0, static_cast<double>(height - 1)},
                              {{0, Rgb(0xe4, 0xec, 0xf6)}, {1, Rgb(0xf6, 0xf9, 0xfd)}}));
    d.SetPen(SolidPen(Rgb(0x9a, 0xa8, 0xbc), line));
    const double radius = 5.0 * scale.Factor();
    d.RoundedRect(OutlineArea(place, line), radius, radius);
    PaintDrawing(dc, d, place.left, place.top);
}

}  // namespace

Win32FormRenderer::Win32FormRenderer(TApplication& application, HWND window)
    : application_(application), window_(window), scale_{WindowDpi(window)} {}

Win32FormRenderer::~Win32FormRenderer() {
    if (logTimerArmed_) {
        ::KillTimer(window_, LogTimer);
    }
    if (tips_ != nullptr) {
        ::DestroyWindow(tips_);
    }
    if (root_ != nullptr) {
        root_->OnChanged = nullptr;
    }
    for (Bound& bound : bound_) {
        bound.model->OnChanged = nullptr;
        if (bound.model->Kind() == TControlKind::Memo) {
            static_cast<TMemo*>(bound.model)->OnLineAdded = nullptr;
        }
        // The buttons go with the window, after the renderer.
        if (bound.model->Kind() == TControlKind::SpeedButton) {
            ::RemoveWindowSubclass(bound.native, HoverProcedure, kHoverSubclass);
        }
    }
    for (auto& [key, font] : fonts_) {
        ::DeleteObject(font);
    }
    for (auto& [colour, brush] : brushes_) {
        ::DeleteObject(brush);
    }
    if (canvas_ != nullptr) {
        ::SelectObject(canvas_, canvasOld_);
        ::DeleteObject(canvasBitmap_);
        ::DeleteDC(canvas_);
    }
}

void Win32FormRenderer::Build(TControl& root, std::function<void(TControl&)> onRootChanged) {
    root_ = &root;
    // The window may have grown to show the log panel.
    root.OnChanged = [this, changed = std::move(onRootChanged)](TControl& control) {
        changed(control);
        PlaceNatives();
        ScheduleLog();
    };
    for (TControl* child : root.Children()) {
        BindTree(*child);
    }
    for (std::size_t i = 0; i < bound_.size(); ++i) {
        Bound& bound = bound_[i];
        bound.model->OnChanged = [this, i](TControl&) { ModelChanged(bound_[i]); };
        if (bound.native != nullptr) {
            SyncNative(bound);
        }
    }
    OrderTabStops();
    PlaceNatives();
    CreateTips();
    EnsureCanvas();
}

void Win32FormRenderer::SetDpi(UINT dpi) {
    if (dpi == scale_.dpi) {
        return;
    }
    scale_.dpi = dpi;
    // The controls take the fonts of the new size before the old ones go.
    auto old = std::move(fonts_);
    fonts_.clear();
    for (Bound& bound : bound_) {
        bound.lastArea = RECT{};
        if (bound.native != nullptr) {
            ::SendMessageW(bound.native, WM_SETFONT,
                           reinterpret_cast<WPARAM>(FontOf(bound.model->Font())), TRUE);
        }
    }
    for (auto& [key, font] : old) {
        ::DeleteObject(font);
    }
    PlaceNatives();
    EnsureCanvas();
    Invalidate(AreaOf(*root_));
}

void Win32FormRenderer::OrderTabStops() {
    // Tab walks the children in z-order: reading order of the form, top to
    // bottom, left to right. A run of radio buttons of one parent is one
    // group, which the arrow keys move in; every other control is a group
    // of its own.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < bound_.size(); ++i) {
        if (bound_[i].native != nullptr) {
            order.push_back(i);
        }
    }
    std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
        const POINT first = OriginOf(*bound_[a].model);
        const POINT second = OriginOf(*bound_[b].model);
        return first.y != second.y ? first.y < second.y : first.x < second.x;
    });
    HWND previous = HWND_TOP;
    const TControl* previousModel = nullptr;
    for (const std::size_t i : order) {
        const TControl& model = *bound_[i].model;
        HWND native = bound_[i].native;
        ::SetWindowPos(native, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        const bool sameGroup = model.Kind() == TControlKind::RadioButton &&
                               previousModel != nullptr &&
                               previousModel->Kind() == TControlKind::RadioButton &&
                               previousModel->Parent() == model.Parent();
        auto style = static_cast<DWORD>(::GetWindowLongPtrW(native, GWL_STYLE));
        style = sameGroup ? style & ~static_cast<DWORD>(WS_GROUP) : style | WS_GROUP;
        ::SetWindowLongPtrW(native, GWL_STYLE, static_cast<LONG_PTR>(style));
        previous = native;
        previousModel = &model;
    }
}

void Win32FormRenderer::BindTree(TControl& model) {
    const std::size_t index = bound_.size();
    index_[&model] = index;
    Bound bound;
    bound.model = &model;
    bound.native = CreateNative(model, kFirstControlId + static_cast<int>(index));
    if (bound.native != nullptr) {
        natives_[bound.native] = index;
    }
    if (model.Kind() == TControlKind::SpeedButton) {
        ::SetWindowSubclass(bound.native, HoverProcedure, kHoverSubclass,
                            reinterpret_cast<DWORD_PTR>(this));
    }
    if (model.Kind() == TControlKind::Memo) {
        auto* memo = static_cast<TMemo*>(&model);
        bound.log = std::make_unique<Win32MemoFeed>(*memo, bound.native);
        bound.menu = std::make_unique<Win32MemoMenu>(*memo, bound.native, application_);
        memo->OnLineAdded = [this, index](TMemo&, const std::string& line) {
            bound_[index].log->LineAdded(line);
            ScheduleLog();
        };
    }
    bound_.push_back(std::move(bound));
    for (TControl* child : model.Children()) {
        BindTree(*child);
    }
}

HWND Win32FormRenderer::CreateNative(TControl& model, int id) {
    const wchar_t* type = nullptr;
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
    DWORD extended = 0;
    switch (model.Kind()) {
        case TControlKind::ComboBox:
            type = WC_COMBOBOXW;
            style |= WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL;
            break;
        case TControlKind::Edit:
            type = WC_EDITW;
            style |= WS_TABSTOP | ES_AUTOHSCROLL |
                     (static_cast<const TEdit&>(model).ReadOnly() ? ES_READONLY : 0);
            extended = WS_EX_CLIENTEDGE;
            break;
        case TControlKind::RadioButton:
            type = WC_BUTTONW;
            style |= WS_TABSTOP | BS_RADIOBUTTON;
            break;
        case TControlKind::ProgressBar:
            type = PROGRESS_CLASSW;
            style |= static_cast<const TProgressBar&>(model).Smooth() ? PBS_SMOOTH : 0;
            break;
        case TControlKind::Memo:
            type = WC_EDITW;
            style |= WS_TABSTOP | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL;
            extended = WS_EX_CLIENTEDGE;
            break;
        case TControlKind::SpeedButton:
            // A real button, so that the keyboard and screen readers reach
            // it, painted as the design draws it.
            type = WC_BUTTONW;
            style |= WS_TABSTOP | BS_OWNERDRAW;
            break;
        default:
            return nullptr;
    }
    // Unicode controls: they keep every letter of the UTF-8 texts they show.
    HWND native = ::CreateWindowExW(extended, type, L"", style, 0, 0, 0, 0, window_,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                    ::GetModuleHandleW(nullptr), nullptr);
    if (model.Kind() == TControlKind::Memo) {
        ::SendMessageW(native, EM_SETLIMITTEXT, 0, 0);
    }
    return native;
}

HWND Win32FormRenderer::NativeOf(const TControl& model) const {
    const auto found = index_.find(&model);
    return found == index_.end() ? nullptr : bound_[found->second].native;
}

const TControl* Win32FormRenderer::ModelOf(HWND native) const {
    const auto found = natives_.find(native);
    return found == natives_.end() ? nullptr : bound_[found->second].model;
}

bool Win32FormRenderer::Shown(const TControl& model) const {
    for (const TControl* control = &model; control != nullptr && control != root_;
         control = control->Parent()) {
        if (!control->Visible()) {
            return false;
        }
        if (control->Kind() == TControlKind::TabSheet) {
            const auto* sheet = static_cast<const TTabSheet*>(control);
            if (sheet->PageControl().ActivePage() != sheet) {
                return false;
            }
        }
    }
    return true;
}

POINT Win32FormRenderer::OriginOf(const TControl& model) const {
    POINT origin{0, 0};
    for (const TControl* control = &model; control != nullptr && control != root_;
         control = control->Parent()) {
        // A page fills its page control.
        if (control->Kind() != TControlKind::TabSheet) {
            origin.x += control->Left();
            origin.y += control->Top();
        }
    }
    return origin;
}

RECT Win32FormRenderer::AreaOf(const TControl& model) {
    if (&model == root_) {
        return scale_.Area(0, 0, model.Width(), model.Height());
    }
    if (!Shown(model)) {
        return RECT{};
    }
    if (model.Kind() == TControlKind::Label) {
        bool wrap = false;
        return LabelArea(static_cast<const TLabel&>(model), wrap);
    }
    const POINT origin = OriginOf(model);
    if (model.Kind() == TControlKind::TabSheet) {
        const TPageControl& pages = static_cast<const TTabSheet&>(model).PageControl();
        return scale_.Area(origin.x, origin.y, pages.Width(), pages.Height());
    }
    return scale_.Area(origin.x, origin.y, model.Width(), model.Height());
}

HFONT Win32FormRenderer::FontOf(const TFont& font) {
    const auto key = std::make_tuple(font.Name, font.Height, font.Bold, font.Italic);
    if (const auto found = fonts_.find(key); found != fonts_.end()) {
        return found->second;
    }
    // A negative height is the character height, as the model counts it.
    // DEFAULT_CHARSET: the font's letters beyond the ANSI code page (Greek,
    // Polish) are drawn too.
    HFONT created =
        ::CreateFontW(-scale_.Px(font.Height > 0 ? font.Height : 13), 0, 0, 0,
                      font.Bold ? FW_BOLD : FW_NORMAL, font.Italic ? TRUE : FALSE, FALSE, FALSE,
                      DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                      DEFAULT_PITCH | FF_SWISS, Utf16(font.Name).c_str());
    fonts_[key] = created;
    return created;
}

RECT Win32FormRenderer::LabelArea(const TLabel& label, bool& wrap) {
    EnsureCanvas();
    const POINT origin = OriginOf(label);
    RECT area = scale_.Area(origin.x, origin.y, label.Width(), label.Height());
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    const int saved = ::SaveDC(canvas_);
    ::SelectObject(canvas_, FontOf(label.Font()));
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(canvas_, &metrics);
    const int lineHeight = metrics.tmHeight;
    wrap = height >= 2 * lineHeight;
    if (!wrap && label.Alignment() == TAlignment::LeftJustify) {
        const std::string& text = label.Caption();
        RECT measured{0, 0, 0, 0};
        DrawTextUtf8(canvas_, text, &measured, DT_CALCRECT | DT_NOPREFIX);
        const int needed = measured.right + scale_.Px(2);
        const int room = std::max(
            width, scale_.Px(label.Left() + label.RoomToTheRight()) - scale_.Px(label.Left()));
        if (needed <= room) {
            area.right = area.left + std::max(width, needed);
            area.bottom = area.top + std::max(height, lineHeight);
        } else {
            wrap = true;
            RECT wrapped{0, 0, room, 0};
            DrawTextUtf8(canvas_, text, &wrapped, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
            area.right = area.left + room;
            area.bottom = area.top + std::max(height, static_cast<int>(wrapped.bottom));
        }
    }
    ::RestoreDC(canvas_, saved);
    return area;
}

void Win32FormRenderer::ModelChanged(Bound& bound) {
    if (bound.native != nullptr) {
        SyncNative(bound);
    } else {
        const RECT area = AreaOf(*bound.model);
        Invalidate(bound.lastArea);
        Invalidate(area);
        bound.lastArea = area;
    }
    PlaceNatives();
    SyncTips();
}

void Win32FormRenderer::CreateTips() {
    const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_TAB_CLASSES};
    ::InitCommonControlsEx(&classes);
    tips_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                              WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr,
                              ::GetModuleHandleW(nullptr), nullptr);
    if (tips_ == nullptr) {
        return;
    }
    for (std::size_t i = 0; i < bound_.size(); ++i) {
        if (bound_[i].model->Kind() != TControlKind::SpeedButton) {
            continue;
        }
        // Tied to the button's window: a hidden button shows no tip.
        Tip tip{i, static_cast<const TSpeedButton*>(bound_[i].model)->Hint()};
        std::wstring text = Utf16(tip.text);
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = window_;
        tool.uId = reinterpret_cast<UINT_PTR>(bound_[i].native);
        tool.lpszText = text.data();
        ::SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        tipTools_.push_back(std::move(tip));
    }
}

void Win32FormRenderer::SyncTips() {
    for (Tip& tip : tipTools_) {
        const Bound& bound = bound_[tip.bound];
        const auto& button = static_cast<const TSpeedButton&>(*bound.model);
        if (button.Hint() == tip.text) {
            continue;
        }
        tip.text = button.Hint();
        std::wstring text = Utf16(tip.text);
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_IDISHWND;
        tool.hwnd = window_;
        tool.uId = reinterpret_cast<UINT_PTR>(bound.native);
        tool.lpszText = text.data();
        ::SendMessageW(tips_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

void Win32FormRenderer::SyncNative(Bound& bound) {
    syncing_ = true;
    TControl& model = *bound.model;
    HWND native = bound.native;
    // A new font lays a combo box's edit field out afresh, caret included.
    HFONT font = FontOf(model.Font());
    if (reinterpret_cast<HFONT>(::SendMessageW(native, WM_GETFONT, 0, 0)) != font) {
        ::SendMessageW(native, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
    switch (model.Kind()) {
        case TControlKind::ComboBox:
            SyncComboBox(static_cast<const TComboBox&>(model), native);
            break;
        case TControlKind::Edit: {
            const auto& edit = static_cast<const TEdit&>(model);
            ::SendMessageW(native, EM_SETREADONLY, edit.ReadOnly() ? TRUE : FALSE, 0);
            SetWindowTextIfChanged(native, edit.Text());
            break;
        }
        case TControlKind::SpeedButton:
            SetWindowTextIfChanged(native, model.Caption());
            break;
        case TControlKind::RadioButton: {
            const auto& radio = static_cast<const TRadioButton&>(model);
            SetWindowTextIfChanged(native, radio.Caption());
            ::SendMessageW(native, BM_SETCHECK, radio.Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
            break;
        }
        case TControlKind::ProgressBar: {
            const auto& bar = static_cast<const TProgressBar&>(model);
            ::SendMessageW(native, PBM_SETRANGE32, static_cast<WPARAM>(bar.Min()), bar.Max());
            ::SendMessageW(native, PBM_SETPOS, static_cast<WPARAM>(bar.Position()), 0);
            break;
        }
        case TControlKind::Memo: {
            const auto& memo = static_cast<const TMemo&>(model);
            ::ShowScrollBar(native, SB_VERT, memo.ScrollBarVertical() ? TRUE : FALSE);
            if (memo.Lines().empty()) {
                bound.log->Cleared();
            }
            break;
        }
        default:
            break;
    }
    ::InvalidateRect(native, nullptr, TRUE);
    syncing_ = false;
}

void Win32FormRenderer::SyncComboBox(const TComboBox& combo, HWND native) {
    const auto count = static_cast<std::size_t>(::SendMessageW(native, CB_GETCOUNT, 0, 0));
    bool same = count == combo.Items().size();
    for (std::size_t i = 0; same && i < count; ++i) {
        const auto length = ::SendMessageW(native, CB_GETLBTEXTLEN, i, 0);
        std::wstring item(static_cast<std::size_t>(std::max<LRESULT>(length, 0)) + 1, L'\0');
        ::SendMessageW(native, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data()));
        item.resize(static_cast<std::size_t>(std::max<LRESULT>(length, 0)));
        same = Utf8(item) == combo.Items()[i];
    }
    if (!same) {
        ::SendMessageW(native, CB_RESETCONTENT, 0, 0);
        for (const std::string& item : combo.Items()) {
            ::SendMessageW(native, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Utf16(item).c_str()));
        }
    }
    // Setting the selection rewrites the edit field and moves its caret,
    // so only a change is passed on.
    if (::SendMessageW(native, CB_GETCURSEL, 0, 0) != combo.ItemIndex()) {
        ::SendMessageW(native, CB_SETCURSEL, static_cast<WPARAM>(combo.ItemIndex()), 0);
    }
    SetWindowTextIfChanged(native, combo.Text());
}

void Win32FormRenderer::PlaceNatives() {
    bool reachChanged = false;
    for (Bound& bound : bound_) {
        if (bound.native == nullptr) {
            continue;
        }
        const TControl& model = *bound.model;
        const POINT origin = OriginOf(model);
        // Below the form's height (the log panel while it is closed) a
        // control is hidden, so that Tab does not lead out of sight.
        const bool shown = Shown(model) && origin.y < root_->Height();
        const RECT area = scale_.Area(origin.x, origin.y, model.Width(), model.Height());
        if (!SameRect(area, bound.lastArea)) {
            const int width = area.right - area.left;
            const int height = area.bottom - area.top;
            if (model.Kind() == TControlKind::ComboBox) {
                // The selection field as high as the design has the box; the
                // window holds the drop-down list below it.
                ::SendMessageW(bound.native, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1),
                               std::max(height - scale_.Px(6), 1));
                ::SetWindowPos(bound.native, nullptr, area.left, area.top, width,
                               height + scale_.Px(kDropDownHeight), SWP_NOZORDER | SWP_NOACTIVATE);
            } else {
                ::SetWindowPos(bound.native, nullptr, area.left, area.top, width, height,
                               SWP_NOZORDER | SWP_NOACTIVATE);
            }
            bound.lastArea = area;
        }
        if (shown != bound.lastShown) {
            ::ShowWindow(bound.native, shown ? SW_SHOWNA : SW_HIDE);
            bound.lastShown = shown;
            reachChanged = true;
            // A hidden window hears no more of the mouse that was over it.
            if (!shown && hovered_ == &model) {
                hovered_ = nullptr;
            }
        }
        const bool enabled = EffectivelyEnabled(model);
        if ((::IsWindowEnabled(bound.native) != FALSE) != enabled) {
            ::EnableWindow(bound.native, enabled ? TRUE : FALSE);
            reachChanged = true;
        }
    }
    if (reachChanged && OnReachChanged) {
        OnReachChanged();
    }
}

bool Win32FormRenderer::InView(const Bound& bound) const {
    RECT client{};
    ::GetClientRect(window_, &client);
    RECT seen{};
    return bound.lastShown && ::IntersectRect(&seen, &bound.lastArea, &client) != FALSE;
}

void Win32FormRenderer::ScheduleLog() {
    if (logTimerArmed_) {
        return;
    }
    for (const Bound& bound : bound_) {
        if (bound.log != nullptr && bound.log->HasWork() && InView(bound)) {
            ::SetTimer(window_, LogTimer, LogIntervalMs, nullptr);
            logTimerArmed_ = true;
            return;
        }
    }
}

void Win32FormRenderer::LogTick() {
    ::KillTimer(window_, LogTimer);
    logTimerArmed_ = false;
    // A memo out of view (the log panel below the window's edge) keeps its
    // lines until it is shown.
    for (Bound& bound : bound_) {
        if (bound.log != nullptr && InView(bound)) {
            bound.log->Flush();
        }
    }
}

void Win32FormRenderer::Invalidate(const RECT& area) {
    if (::IsRectEmpty(&area)) {
        return;
    }
    ::UnionRect(&dirty_, &dirty_, &area);
    ::InvalidateRect(window_, &area, FALSE);
}

void Win32FormRenderer::EnsureCanvas() {
    const SIZE size{root_ != nullptr ? scale_.Px(root_->Width()) : 0,
                    root_ != nullptr ? scale_.Px(root_->Height()) : 0};
    if (canvas_ != nullptr && size.cx == canvasSize_.cx && size.cy == canvasSize_.cy) {
        return;
    }
    HDC screen = ::GetDC(window_);
    if (canvas_ == nullptr) {
        canvas_ = ::CreateCompatibleDC(screen);
    } else {
        ::SelectObject(canvas_, canvasOld_);
        ::DeleteObject(canvasBitmap_);
    }
    canvasBitmap_ =
        ::CreateCompatibleBitmap(screen, std::max<LONG>(size.cx, 1), std::max<LONG>(size.cy, 1));
    canvasOld_ = ::SelectObject(canvas_, canvasBitmap_);
    ::ReleaseDC(window_, screen);
    canvasSize_ = size;
    dirty_ = RECT{0, 0, size.cx, size.cy};
    ::InvalidateRect(window_, nullptr, FALSE);
}

void Win32FormRenderer::RefreshCanvas() {
    EnsureCanvas();
    if (::IsRectEmpty(&dirty_)) {
        return;
    }
    const RECT refreshed = dirty_;
    const int saved = ::SaveDC(canvas_);
    ::IntersectClipRect(canvas_, refreshed.left, refreshed.top, refreshed.right, refreshed.bottom);
    FillArea(canvas_, refreshed, root_->Color());
    PaintTree(canvas_, *root_, POINT{0, 0});
    ::RestoreDC(canvas_, saved);
    dirty_ = RECT{};
    SyncGrounds(refreshed);
}

void Win32FormRenderer::Paint(HDC dc, const RECT& area) {
    if (root_ == nullptr) {
        return;
    }
    RefreshCanvas();
    ::BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, canvas_,
             area.left, area.top, SRCCOPY);
}

void Win32FormRenderer::PaintTree(HDC dc, TControl& model, POINT origin) {
    for (TControl* child : model.Children()) {
        if (child->Kind() == TControlKind::TabSheet) {
            const auto* sheet = static_cast<const TTabSheet*>(child);
            if (sheet->Visible() && sheet->PageControl().ActivePage() == sheet) {
                PaintTree(dc, *child, origin);
            }
            continue;
        }
        if (!child->Visible() || NativeOf(*child) != nullptr) {
            continue;
        }
        // `origin` is in the design's pixels, `place` in the window's.
        const POINT at{origin.x + child->Left(), origin.y + child->Top()};
        const RECT place = scale_.Area(at.x, at.y, child->Width(), child->Height());
        PaintControl(dc, *child, place);
        if (!child->Children().empty()) {
            const int saved = ::SaveDC(dc);
            ::IntersectClipRect(dc, place.left, place.top, place.right, place.bottom);
            PaintTree(dc, *child, at);
            ::RestoreDC(dc, saved);
        }
    }
}

void Win32FormRenderer::PaintControl(HDC dc, TControl& model, const RECT& place) {
    switch (model.Kind()) {
        case TControlKind::Panel:
            FillArea(dc, place, model.Color());
            break;
        case TControlKind::Shape:
            PaintShape(dc, static_cast<const TShape&>(model), place, scale_);
            break;
        case TControlKind::Bevel:
            PaintBevel(dc, static_cast<const TBevel&>(model), place, scale_);
            break;
        case TControlKind::Image:
            PaintImage(dc, static_cast<const TImage&>(model), place);
            break;
        case TControlKind::StatusBar:
            PaintStatusBar(dc, static_cast<const TStatusBar&>(model), place);
            break;
        case TControlKind::Label:
            PaintLabel(dc, static_cast<const TLabel&>(model));
            break;
        default:
            break;
    }
}

void Win32FormRenderer::PaintLabel(HDC dc, const TLabel& label) {
    bool wrap = false;
    RECT area = LabelArea(label, wrap);
    if (!label.Transparent()) {
        FillArea(dc, area, label.Color());
    }
    const int saved = ::SaveDC(dc);
    ::SelectObject(dc, FontOf(label.Font()));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, EffectivelyEnabled(label) ? label.Font().Color : kDisabledText);
    UINT format = DT_TOP | DT_NOPREFIX | (wrap ? DT_WORDBREAK : 0);
    switch (label.Alignment()) {
        case TAlignment::RightJustify:
            format |= DT_RIGHT;
            break;
        case TAlignment::Center:
            format |= DT_CENTER;
            break;
        case TAlignment::LeftJustify:
            format |= DT_LEFT;
            break;
    }
    DrawTextUtf8(dc, label.Caption(), &area, format);
    ::RestoreDC(dc, saved);
}

void Win32FormRenderer::DrawItem(const DRAWITEMSTRUCT& item) {
    const auto found = natives_.find(item.hwndItem);
    if (found == natives_.end() ||
        bound_[found->second].model->Kind() != TControlKind::SpeedButton) {
        return;
    }
    const Bound& bound = bound_[found->second];
    const auto& button = static_cast<const TSpeedButton&>(*bound.model);
    RefreshCanvas();
    const int width = item.rcItem.right - item.rcItem.left;
    const int height = item.rcItem.bottom - item.rcItem.top;
    // Drawn aside and copied at once, so that hovering does not flicker.
    HDC buffer = ::CreateCompatibleDC(item.hDC);
    HBITMAP bitmap = ::CreateCompatibleBitmap(item.hDC, std::max(width, 1), std::max(height, 1));
    HGDIOBJ old = ::SelectObject(buffer, bitmap);
    ::BitBlt(buffer, 0, 0, width, height, canvas_, bound.lastArea.left, bound.lastArea.top,
             SRCCOPY);
    ButtonLook look;
    look.sunken = button.Down() || (item.itemState & ODS_SELECTED) != 0;
    look.hovered = hovered_ == &button;
    // The focus is marked once the keyboard is in use, as the system's own
    // buttons do.
    look.focused = (item.itemState & ODS_FOCUS) != 0 && (item.itemState & ODS_NOFOCUSRECT) == 0;
    PaintSpeedButton(buffer, button, RECT{0, 0, width, height}, look);
    ::BitBlt(item.hDC, item.rcItem.left, item.rcItem.top, width, height, buffer, 0, 0, SRCCOPY);
    ::SelectObject(buffer, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(buffer);
}

LRESULT CALLBACK Win32FormRenderer::HoverProcedure(HWND native, UINT message, WPARAM wparam,
                                                   LPARAM lparam, UINT_PTR id, DWORD_PTR self) {
    auto& renderer = *reinterpret_cast<Win32FormRenderer*>(self);
    switch (message) {
        case WM_MOUSEMOVE:
            if (const TControl* model = renderer.ModelOf(native); model != renderer.hovered_) {
                renderer.hovered_ = model;
                TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, native, 0};
                ::TrackMouseEvent(&track);
                ::InvalidateRect(native, nullptr, FALSE);
            }
            break;
        case WM_MOUSELEAVE:
            if (renderer.hovered_ == renderer.ModelOf(native)) {
                renderer.hovered_ = nullptr;
                ::InvalidateRect(native, nullptr, FALSE);
            }
            break;
        case WM_NCDESTROY:
            ::RemoveWindowSubclass(native, HoverProcedure, id);
            break;
        default:
            break;
    }
    return ::DefSubclassProc(native, message, wparam, lparam);
}

void Win32FormRenderer::PaintSpeedButton(HDC dc, const TSpeedButton& button, const RECT& place,
                                         const ButtonLook& look) {
    const bool enabled = EffectivelyEnabled(button);
    const bool sunken = look.sunken;
    const bool hovered = enabled && look.hovered;
    const int width = place.right - place.left;
    const int height = place.bottom - place.top;
    if (sunken || hovered || !button.Flat()) {
        Drawing face(width, height);
        face.SetBrush(SolidBrush(sunken    ? Rgb(0xc8, 0xd8, 0xf0)
                                 : hovered ? Rgb(0xe8, 0xf0, 0xfc)
                                           : Rgb(0xf4, 0xf6, 0xfa)));
        face.SetPen(SolidPen(sunken    ? Rgb(0x50, 0x6e, 0x9a)
                             : enabled ? Rgb(0x8a, 0xa8, 0xd0)
                                       : Rgb(0xb0, 0xb0, 0xb0),
                             scale_.Line()));
        const double radius = 4.0 * scale_.Factor();
        face.RoundedRect(OutlineArea(place, scale_.Line()), radius, radius);
        PaintDrawing(dc, face, place.left, place.top);
    }
    const int saved = ::SaveDC(dc);
    ::SelectObject(dc, FontOf(button.Font()));
    ::SetBkMode(dc, TRANSPARENT);
    const std::string& text = button.Caption();
    RECT area = place;
    const int step = scale_.Line();
    if (sunken) {
        ::OffsetRect(&area, step, step);
    }
    constexpr UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    if (!enabled) {
        // Embossed like a disabled button caption, so it reads as unavailable.
        RECT emboss = area;
        ::OffsetRect(&emboss, step, step);
        ::SetTextColor(dc, RGB(0xff, 0xff, 0xff));
        DrawTextUtf8(dc, text, &emboss, format);
    }
    ::SetTextColor(dc, enabled ? button.Font().Color : kDisabledText);
    DrawTextUtf8(dc, text, &area, format);
    ::RestoreDC(dc, saved);
    if (look.focused) {
        RECT focus = Inflated(place, -scale_.Px(3), -scale_.Px(3));
        ::SetTextColor(dc, RGB(0, 0, 0));
        ::SetBkColor(dc, RGB(0xff, 0xff, 0xff));
        ::DrawFocusRect(dc, &focus);
    }
}

void Win32FormRenderer::PaintImage(HDC dc, const TImage& image, const RECT& place) {
    if (!image.Transparent() && image.FrameList() != nullptr) {
        FillArea(dc, place, image.FillColor());
    }
    std::optional<Drawing> picture;
    if (const TImageList* list = image.FrameList()) {
        if (image.FrameIndex() < list->Count()) {
            picture = FrameDrawing(list->Width(), list->Height(), image.FrameIndex());
        }
    } else {
        picture = FixedDrawing(image.Name());
    }
    if (!picture) {
        return;
    }
    const int saved = ::SaveDC(dc);
    ::IntersectClipRect(dc, place.left, place.top, place.right, place.bottom);
    // A picture is drawn from its operations at the size it is shown,
    // never stretched from pixels.
    if (image.Stretch()) {
        PaintDrawing(dc, *picture, place.left, place.top,
                     static_cast<double>(place.right - place.left) / picture->Width(),
                     static_cast<double>(place.bottom - place.top) / picture->Height());
    } else {
        PaintDrawing(dc, *picture, place.left, place.top, scale_.Factor(), scale_.Factor());
    }
    ::RestoreDC(dc, saved);
}

void Win32FormRenderer::PaintStatusBar(HDC dc, const TStatusBar& bar, const RECT& place) {
    const int saved = ::SaveDC(dc);
    ::SelectObject(dc, FontOf(bar.Font()));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, bar.Font().Color);
    const int gap = scale_.Px(2);
    int left = place.left + gap;
    for (const TStatusBar::Panel& panel : bar.Panels()) {
        RECT cell{left, place.top + gap, left + scale_.Px(panel.Width), place.bottom - gap};
        ::DrawEdge(dc, &cell, BDR_SUNKENOUTER, BF_RECT);
        RECT text = Inflated(cell, -gap, 0);
        DrawTextUtf8(dc, panel.Text, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        left = cell.right + gap;
    }
    ::RestoreDC(dc, saved);
}

void Win32FormRenderer::SyncGrounds(const RECT& refreshed) {
    for (Bound& bound : bound_) {
        if (bound.native == nullptr) {
            continue;
        }
        const RECT& area = bound.lastArea;
        RECT overlap{};
        if (bound.model->Kind() == TControlKind::SpeedButton &&
            ::IntersectRect(&overlap, &area, &refreshed) != FALSE) {
            // A button shows the window's drawing around its face.
            ::InvalidateRect(bound.native, nullptr, FALSE);
            continue;
        }
        if (bound.model->Kind() != TControlKind::RadioButton) {
            continue;
        }
        // A radio button stands on whatever is drawn behind it.
        const COLORREF ground = ::GetPixel(canvas_, area.left + 1, (area.top + area.bottom) / 2);
        if (ground != bound.ground) {
            bound.ground = ground;
            ::InvalidateRect(bound.native, nullptr, TRUE);
        }
    }
}

HBRUSH Win32FormRenderer::ControlColours(HWND control, HDC dc) {
    const auto found = natives_.find(control);
    if (found == natives_.end()) {
        return nullptr;
    }
    const Bound& bound = bound_[found->second];
    if (::IsWindowEnabled(control) != FALSE) {
        ::SetTextColor(dc, bound.model->Font().Color);
    }
    COLORREF ground = RGB(0xff, 0xff, 0xff);
    if (bound.model->Kind() == TControlKind::RadioButton) {
        ::SetBkMode(dc, TRANSPARENT);
        ground = bound.ground != CLR_INVALID ? bound.ground : root_->Color();
    } else {
        ::SetBkColor(dc, ground);
    }
    HBRUSH& brush = brushes_[ground];
    if (brush == nullptr) {
        brush = ::CreateSolidBrush(ground);
    }
    return brush;
}

void Win32FormRenderer::Command(HWND control, WORD code) {
    const auto found = natives_.find(control);
    if (syncing_ || found == natives_.end()) {
        return;
    }
    Bound& bound = bound_[found->second];
    switch (bound.model->Kind()) {
        case TControlKind::ComboBox:
            ComboBoxCommand(bound, code);
            break;
        case TControlKind::SpeedButton:
            // A click, Space on the focused button, or Enter and Esc for the
            // page's default and cancel buttons.
            if (code == BN_CLICKED && Shown(*bound.model) && EffectivelyEnabled(*bound.model)) {
                auto* button = static_cast<TSpeedButton*>(bound.model);
                Forward([button] { button->Click(); });
            }
            break;
        case TControlKind::RadioButton:
            if (code == BN_CLICKED) {
                auto* radio = static_cast<TRadioButton*>(bound.model);
                Forward([radio] { radio->Click(); });
                SyncNative(bound);
            }
            break;
        default:
            break;
    }
}

void Win32FormRenderer::ComboBoxCommand(Bound& bound, WORD code) {
    auto* combo = static_cast<TComboBox*>(bound.model);
    HWND control = bound.native;
    if (code == CBN_EDITUPDATE) {
        // Sent while the edit field is still taking the key (and the only
        // notice wine gives of typing): the text is read once it is done.
        ::PostMessageW(window_, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(control), CBN_EDITCHANGE),
                       reinterpret_cast<LPARAM>(control));
    } else if (code == CBN_EDITCHANGE) {
        const std::string text = WindowText(control);
        Forward([this, combo, &text, &bound] {
            if (!combo->UserType(text)) {
                SyncNative(bound);
            }
        });
    } else if (code == CBN_SELCHANGE) {
        const auto index = static_cast<int>(::SendMessageW(control, CB_GETCURSEL, 0, 0));
        Forward([combo, index] { combo->UserSelect(index); });
        SyncNative(bound);
    }
}

bool Win32FormRenderer::Clickable(const TControl& model) const {
    switch (model.Kind()) {
        case TControlKind::Label: {
            const auto& label = static_cast<const TLabel&>(model);
            return static_cast<bool>(label.OnClick) || static_cast<bool>(label.OnDblClick);
        }
        case TControlKind::Image:
            return static_cast<bool>(static_cast<const TImage&>(model).OnClick);
        default:
            return false;
    }
}

TControl* Win32FormRenderer::ClickableAt(POINT point) {
    for (auto bound = bound_.rbegin(); bound != bound_.rend(); ++bound) {
        if (bound->native == nullptr && Clickable(*bound->model)) {
            const RECT area = AreaOf(*bound->model);
            if (::PtInRect(&area, point) != FALSE) {
                return bound->model;
            }
        }
    }
    return nullptr;
}

bool Win32FormRenderer::OverClickable(POINT point) {
    return ClickableAt(point) != nullptr;
}

void Win32FormRenderer::Forward(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& error) {
        application_.HandleException(error);
    }
}

void Win32FormRenderer::MouseDown(POINT point) {
    pressed_ = ClickableAt(point);
    if (pressed_ != nullptr) {
        ::SetCapture(window_);
        Invalidate(AreaOf(*pressed_));
    }
}

void Win32FormRenderer::DoubleClick(POINT point) {
    MouseDown(point);
    if (pressed_ != nullptr && pressed_->Kind() == TControlKind::Label) {
        auto* label = static_cast<TLabel*>(pressed_);
        Forward([label] { label->DblClick(); });
    }
}

void Win32FormRenderer::MouseUp(POINT point) {
    TControl* pressed = pressed_;
    pressed_ = nullptr;
    if (pressed == nullptr) {
        return;
    }
    ::ReleaseCapture();
    const RECT area = AreaOf(*pressed);
    Invalidate(area);
    if (::PtInRect(&area, point) == FALSE) {
        return;
    }
    switch (pressed->Kind()) {
        case TControlKind::Label:
            Forward([pressed] { static_cast<TLabel*>(pressed)->Click(); });
            break;
        case TControlKind::Image:
            Forward([pressed] { static_cast<TImage*>(pressed)->Click(); });
            break;
        default:
            break;
    }
}

}  // namespace tideload
