#include "win32/form_renderer.h"

#include <commctrl.h>

#include <algorithm>
#include <exception>
#include <optional>

#include "pictures/wizard_picture_catalogue.h"
#include "vcl/image.h"
#include "vcl/page_control.h"
#include "vcl/win32_utf16.h"
#include "win32/gdi_drawing_painter.h"
#include "win32/window_text.h"

namespace tideload {
namespace {

// A combo box's window holds its drop-down list too.
constexpr int kDropDownHeight = 200;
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

void PaintShape(HDC dc, const TShape& shape, const RECT& place) {
    const double width = place.right - place.left;
    const double height = place.bottom - place.top;
    Drawing d(static_cast<int>(width), static_cast<int>(height));
    d.SetPen(SolidPen(shape.PenColor(), 1.0));
    d.SetBrush(SolidBrush(shape.BrushColor()));
    const RectF area{0.5, 0.5, width - 1, height - 1};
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

void PaintBevel(HDC dc, const RECT& place) {
    const int width = place.right - place.left;
    const int height = place.bottom - place.top;
    if (height <= 4) {
        HPEN shade = ::CreatePen(PS_SOLID, 1, RGB(0x9a, 0xa8, 0xbc));
        HPEN light = ::CreatePen(PS_SOLID, 1, RGB(0xff, 0xff, 0xff));
        HGDIOBJ old = ::SelectObject(dc, shade);
        ::MoveToEx(dc, place.left, place.top, nullptr);
        ::LineTo(dc, place.right, place.top);
        ::SelectObject(dc, light);
        ::MoveToEx(dc, place.left, place.top + 1, nullptr);
        ::LineTo(dc, place.right, place.top + 1);
        ::SelectObject(dc, old);
        ::DeleteObject(shade);
        ::DeleteObject(light);
        return;
    }
    // A sunken well for the button that sits in it.
    Drawing d(width, height);
    d.SetBrush(LinearGradient({0, 0}, {0, static_cast<double>(height - 1)},
                              {{0, Rgb(0xe4, 0xec, 0xf6)}, {1, Rgb(0xf6, 0xf9, 0xfd)}}));
    d.SetPen(SolidPen(Rgb(0x9a, 0xa8, 0xbc), 1.0));
    d.RoundedRect(RectF{0.5, 0.5, width - 1.0, height - 1.0}, 5.0, 5.0);
    PaintDrawing(dc, d, place.left, place.top);
}

void FillArea(HDC dc, const RECT& area, TColor colour) {
    HBRUSH brush = ::CreateSolidBrush(colour);
    ::FillRect(dc, &area, brush);
    ::DeleteObject(brush);
}

}  // namespace

Win32FormRenderer::Win32FormRenderer(TApplication& application, HWND window)
    : application_(application), window_(window) {}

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
        if (auto* memo = dynamic_cast<TMemo*>(bound.model)) {
            memo->OnLineAdded = nullptr;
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
    PlaceNatives();
    CreateTips();
    EnsureCanvas();
}

void Win32FormRenderer::BindTree(TControl& model) {
    const std::size_t index = bound_.size();
    index_[&model] = index;
    Bound bound;
    bound.model = &model;
    bound.native = CreateNative(model);
    if (bound.native != nullptr) {
        natives_[bound.native] = index;
    }
    if (auto* memo = dynamic_cast<TMemo*>(&model)) {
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

HWND Win32FormRenderer::CreateNative(TControl& model) {
    const wchar_t* type = nullptr;
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
    DWORD extended = 0;
    if (dynamic_cast<TComboBox*>(&model) != nullptr) {
        type = WC_COMBOBOXW;
        style |= WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL;
    } else if (auto* edit = dynamic_cast<TEdit*>(&model)) {
        type = WC_EDITW;
        style |= WS_TABSTOP | ES_AUTOHSCROLL | (edit->ReadOnly() ? ES_READONLY : 0);
        extended = WS_EX_CLIENTEDGE;
    } else if (dynamic_cast<TRadioButton*>(&model) != nullptr) {
        type = WC_BUTTONW;
        style |= WS_TABSTOP | BS_RADIOBUTTON;
    } else if (auto* bar = dynamic_cast<TProgressBar*>(&model)) {
        type = PROGRESS_CLASSW;
        style |= bar->Smooth() ? PBS_SMOOTH : 0;
    } else if (dynamic_cast<TMemo*>(&model) != nullptr) {
        type = WC_EDITW;
        style |= ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL;
        extended = WS_EX_CLIENTEDGE;
    } else {
        return nullptr;
    }
    // Unicode controls: they keep every letter of the UTF-8 texts they show.
    HWND native = ::CreateWindowExW(extended, type, L"", style, 0, 0, 0, 0, window_, nullptr,
                                    ::GetModuleHandleW(nullptr), nullptr);
    if (dynamic_cast<TMemo*>(&model) != nullptr) {
        ::SendMessageW(native, EM_SETLIMITTEXT, 0, 0);
    }
    if (auto* combo = dynamic_cast<TComboBox*>(&model)) {
        // The selection field as high as the design has the box.
        ::SendMessageW(native, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1),
                       std::max(combo->Height() - 6, 1));
    }
    return native;
}

HWND Win32FormRenderer::NativeOf(const TControl& model) const {
    const auto found = index_.find(&model);
    return found == index_.end() ? nullptr : bound_[found->second].native;
}

bool Win32FormRenderer::Shown(const TControl& model) const {
    for (const TControl* control = &model; control != nullptr && control != root_;
         control = control->Parent()) {
        if (!control->Visible()) {
            return false;
        }
        if (const auto* sheet = dynamic_cast<const TTabSheet*>(control);
            sheet != nullptr && sheet->PageControl().ActivePage() != sheet) {
            return false;
        }
    }
    return true;
}

POINT Win32FormRenderer::OriginOf(const TControl& model) const {
    POINT origin{0, 0};
    for (const TControl* control = &model; control != nullptr && control != root_;
         control = control->Parent()) {
        // A page fills its page control.
        if (dynamic_cast<const TTabSheet*>(control) == nullptr) {
            origin.x += control->Left();
            origin.y += control->Top();
        }
    }
    return origin;
}

RECT Win32FormRenderer::AreaOf(const TControl& model) {
    if (&model == root_) {
        return RECT{0, 0, model.Width(), model.Height()};
    }
    if (!Shown(model)) {
        return RECT{};
    }
    if (const auto* label = dynamic_cast<const TLabel*>(&model)) {
        bool wrap = false;
        return LabelArea(*label, wrap);
    }
    const POINT origin = OriginOf(model);
    if (const auto* sheet = dynamic_cast<const TTabSheet*>(&model)) {
        const TPageControl& pages = sheet->PageControl();
        return RECT{origin.x, origin.y, origin.x + pages.Width(), origin.y + pages.Height()};
    }
    return RECT{origin.x, origin.y, origin.x + model.Width(), origin.y + model.Height()};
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
        ::CreateFontW(-(font.Height > 0 ? font.Height : 13), 0, 0, 0,
                      font.Bold ? FW_BOLD : FW_NORMAL, font.Italic ? TRUE : FALSE, FALSE, FALSE,
                      DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                      DEFAULT_PITCH | FF_SWISS, Utf16(font.Name).c_str());
    fonts_[key] = created;
    return created;
}

RECT Win32FormRenderer::LabelArea(const TLabel& label, bool& wrap) {
    EnsureCanvas();
    const POINT origin = OriginOf(label);
    RECT area{origin.x, origin.y, origin.x + label.Width(), origin.y + label.Height()};
    const int saved = ::SaveDC(canvas_);
    ::SelectObject(canvas_, FontOf(label.Font()));
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(canvas_, &metrics);
    const int lineHeight = metrics.tmHeight;
    wrap = label.Height() >= 2 * lineHeight;
    if (!wrap && label.Alignment() == TAlignment::LeftJustify) {
        const std::string& text = label.Caption();
        RECT measured{0, 0, 0, 0};
        DrawTextUtf8(canvas_, text, &measured, DT_CALCRECT | DT_NOPREFIX);
        const int needed = measured.right + 2;
        const int room = std::max(label.Width(), label.RoomToTheRight());
        if (needed <= room) {
            area.right = area.left + std::max(label.Width(), needed);
            area.bottom = area.top + std::max(label.Height(), lineHeight);
        } else {
            wrap = true;
            RECT wrapped{0, 0, room, 0};
            DrawTextUtf8(canvas_, text, &wrapped, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
            area.right = area.left + room;
            area.bottom = area.top + std::max(label.Height(), static_cast<int>(wrapped.bottom));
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
        const auto* button = dynamic_cast<const TSpeedButton*>(bound_[i].model);
        if (button == nullptr) {
            continue;
        }
        Tip tip{i, AreaOf(*button), button->Hint()};
        std::wstring text = Utf16(tip.text);
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_SUBCLASS;
        tool.hwnd = window_;
        tool.uId = i;
        tool.rect = tip.area;
        tool.lpszText = text.data();
        ::SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        tipTools_.push_back(std::move(tip));
    }
}

void Win32FormRenderer::SyncTips() {
    for (Tip& tip : tipTools_) {
        const auto& button = static_cast<const TSpeedButton&>(*bound_[tip.bound].model);
        const RECT area = AreaOf(button);
        const bool moved = !SameRect(area, tip.area);
        const bool retold = button.Hint() != tip.text;
        if (!moved && !retold) {
            continue;
        }
        tip.area = area;
        tip.text = button.Hint();
        std::wstring text = Utf16(tip.text);
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.hwnd = window_;
        tool.uId = tip.bound;
        tool.rect = tip.area;
        tool.lpszText = text.data();
        if (moved) {
            ::SendMessageW(tips_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
        }
        if (retold) {
            ::SendMessageW(tips_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
        }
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
    if (auto* combo = dynamic_cast<TComboBox*>(&model)) {
        const auto count = static_cast<std::size_t>(::SendMessageW(native, CB_GETCOUNT, 0, 0));
        bool same = count == combo->Items().size();
        for (std::size_t i = 0; same && i < count; ++i) {
            const auto length = ::SendMessageW(native, CB_GETLBTEXTLEN, i, 0);
            std::wstring item(static_cast<std::size_t>(std::max<LRESULT>(length, 0)) + 1, L'\0');
            ::SendMessageW(native, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data()));
            item.resize(static_cast<std::size_t>(std::max<LRESULT>(length, 0)));
            same = Utf8(item) == combo->Items()[i];
        }
        if (!same) {
            ::SendMessageW(native, CB_RESETCONTENT, 0, 0);
            for (const std::string& item : combo->Items()) {
                ::SendMessageW(native, CB_ADDSTRING, 0,
                               reinterpret_cast<LPARAM>(Utf16(item).c_str()));
            }
        }
        // Setting the selection rewrites the edit field and moves its caret,
        // so only a change is passed on.
        if (::SendMessageW(native, CB_GETCURSEL, 0, 0) != combo->ItemIndex()) {
            ::SendMessageW(native, CB_SETCURSEL, static_cast<WPARAM>(combo->ItemIndex()), 0);
        }
        SetWindowTextIfChanged(native, combo->Text());
    } else if (auto* edit = dynamic_cast<TEdit*>(&model)) {
        ::SendMessageW(native, EM_SETREADONLY, edit->ReadOnly() ? TRUE : FALSE, 0);
        SetWindowTextIfChanged(native, edit->Text());
    } else if (auto* radio = dynamic_cast<TRadioButton*>(&model)) {
        SetWindowTextIfChanged(native, radio->Caption());
        ::SendMessageW(native, BM_SETCHECK, radio->Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
    } else if (auto* bar = dynamic_cast<TProgressBar*>(&model)) {
        ::SendMessageW(native, PBM_SETRANGE32, static_cast<WPARAM>(bar->Min()), bar->Max());
        ::SendMessageW(native, PBM_SETPOS, static_cast<WPARAM>(bar->Position()), 0);
    } else if (auto* memo = dynamic_cast<TMemo*>(&model)) {
        ::ShowScrollBar(native, SB_VERT, memo->ScrollBarVertical() ? TRUE : FALSE);
        if (memo->Lines().empty()) {
            bound.log->Cleared();
        }
    }
    ::InvalidateRect(native, nullptr, TRUE);
    syncing_ = false;
}

void Win32FormRenderer::PlaceNatives() {
    for (Bound& bound : bound_) {
        if (bound.native == nullptr) {
            continue;
        }
        const TControl& model = *bound.model;
        const bool shown = Shown(model);
        const POINT origin = OriginOf(model);
        const RECT area{origin.x, origin.y, origin.x + model.Width(), origin.y + model.Height()};
        if (!SameRect(area, bound.lastArea)) {
            const int height =
                model.Height() +
                (dynamic_cast<const TComboBox*>(&model) != nullptr ? kDropDownHeight : 0);
            ::SetWindowPos(bound.native, nullptr, area.left, area.top, model.Width(), height,
                           SWP_NOZORDER | SWP_NOACTIVATE);
            bound.lastArea = area;
        }
        if (shown != bound.lastShown) {
            ::ShowWindow(bound.native, shown ? SW_SHOWNA : SW_HIDE);
            bound.lastShown = shown;
        }
        const bool enabled = EffectivelyEnabled(model);
        if ((::IsWindowEnabled(bound.native) != FALSE) != enabled) {
            ::EnableWindow(bound.native, enabled ? TRUE : FALSE);
        }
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
    const SIZE size{root_ != nullptr ? root_->Width() : 0, root_ != nullptr ? root_->Height() : 0};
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

void Win32FormRenderer::Paint(HDC dc, const RECT& area) {
    if (root_ == nullptr) {
        return;
    }
    EnsureCanvas();
    if (!::IsRectEmpty(&dirty_)) {
        const int saved = ::SaveDC(canvas_);
        ::IntersectClipRect(canvas_, dirty_.left, dirty_.top, dirty_.right, dirty_.bottom);
        FillArea(canvas_, dirty_, root_->Color());
        PaintTree(canvas_, *root_, POINT{0, 0});
        ::RestoreDC(canvas_, saved);
        dirty_ = RECT{};
        SyncGrounds();
    }
    ::BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, canvas_,
             area.left, area.top, SRCCOPY);
}

void Win32FormRenderer::PaintTree(HDC dc, TControl& model, POINT origin) {
    for (TControl* child : model.Children()) {
        if (auto* sheet = dynamic_cast<TTabSheet*>(child)) {
            if (sheet->Visible() && sheet->PageControl().ActivePage() == sheet) {
                PaintTree(dc, *sheet, origin);
            }
            continue;
        }
        if (!child->Visible() || NativeOf(*child) != nullptr) {
            continue;
        }
        const RECT place{origin.x + child->Left(), origin.y + child->Top(),
                         origin.x + child->Left() + child->Width(),
                         origin.y + child->Top() + child->Height()};
        PaintControl(dc, *child, place);
        if (!child->Children().empty()) {
            const int saved = ::SaveDC(dc);
            ::IntersectClipRect(dc, place.left, place.top, place.right, place.bottom);
            PaintTree(dc, *child, POINT{place.left, place.top});
            ::RestoreDC(dc, saved);
        }
    }
}

void Win32FormRenderer::PaintControl(HDC dc, TControl& model, const RECT& place) {
    if (dynamic_cast<TPanel*>(&model) != nullptr) {
        FillArea(dc, place, model.Color());
    } else if (auto* shape = dynamic_cast<TShape*>(&model)) {
        PaintShape(dc, *shape, place);
    } else if (dynamic_cast<TBevel*>(&model) != nullptr) {
        PaintBevel(dc, place);
    } else if (auto* image = dynamic_cast<TImage*>(&model)) {
        PaintImage(dc, *image, place);
    } else if (auto* button = dynamic_cast<TSpeedButton*>(&model)) {
        PaintSpeedButton(dc, *button, place);
    } else if (auto* bar = dynamic_cast<TStatusBar*>(&model)) {
        PaintStatusBar(dc, *bar, place);
    } else if (auto* label = dynamic_cast<TLabel*>(&model)) {
        PaintLabel(dc, *label);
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

void Win32FormRenderer::PaintSpeedButton(HDC dc, const TSpeedButton& button, const RECT& place) {
    const bool enabled = EffectivelyEnabled(button);
    const bool sunken = button.Down() || (pressed_ == &button && hovered_ == &button);
    const bool hovered = enabled && hovered_ == &button;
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
                             1.0));
        face.RoundedRect(RectF{0.5, 0.5, width - 1.0, height - 1.0}, 4.0, 4.0);
        PaintDrawing(dc, face, place.left, place.top);
    }
    const int saved = ::SaveDC(dc);
    ::SelectObject(dc, FontOf(button.Font()));
    ::SetBkMode(dc, TRANSPARENT);
    const std::string& text = button.Caption();
    RECT area = place;
    if (sunken) {
        ::OffsetRect(&area, 1, 1);
    }
    constexpr UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    if (!enabled) {
        // Embossed like a disabled button caption, so it reads as unavailable.
        RECT emboss = area;
        ::OffsetRect(&emboss, 1, 1);
        ::SetTextColor(dc, RGB(0xff, 0xff, 0xff));
        DrawTextUtf8(dc, text, &emboss, format);
    }
    ::SetTextColor(dc, enabled ? button.Font().Color : kDisabledText);
    DrawTextUtf8(dc, text, &area, format);
    ::RestoreDC(dc, saved);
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
    if (image.Stretch()) {
        PaintDrawing(dc, *picture, place.left, place.top,
                     static_cast<double>(place.right - place.left) / picture->Width(),
                     static_cast<double>(place.bottom - place.top) / picture->Height());
    } else {
        PaintDrawing(dc, *picture, place.left, place.top);
    }
    ::RestoreDC(dc, saved);
}

void Win32FormRenderer::PaintStatusBar(HDC dc, const TStatusBar& bar, const RECT& place) {
    const int saved = ::SaveDC(dc);
    ::SelectObject(dc, FontOf(bar.Font()));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, bar.Font().Color);
    int left = place.left + 2;
    for (const TStatusBar::Panel& panel : bar.Panels()) {
        RECT cell{left, place.top + 2, left + panel.Width, place.bottom - 2};
        ::DrawEdge(dc, &cell, BDR_SUNKENOUTER, BF_RECT);
        RECT text = Inflated(cell, -2, 0);
        DrawTextUtf8(dc, panel.Text, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        left += panel.Width + 2;
    }
    ::RestoreDC(dc, saved);
}

void Win32FormRenderer::SyncGrounds() {
    for (Bound& bound : bound_) {
        if (bound.native == nullptr || dynamic_cast<TRadioButton*>(bound.model) == nullptr) {
            continue;
        }
        // A radio button stands on whatever is drawn behind it.
        const RECT& area = bound.lastArea;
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
    if (dynamic_cast<TRadioButton*>(bound.model) != nullptr) {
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
    if (auto* combo = dynamic_cast<TComboBox*>(bound.model)) {
        if (code == CBN_EDITUPDATE) {
            // Sent while the edit field is still taking the key (and the only
            // notice wine gives of typing): the text is read once it is done.
            ::PostMessageW(window_, WM_COMMAND, MAKEWPARAM(0, CBN_EDITCHANGE),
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
    } else if (auto* radio = dynamic_cast<TRadioButton*>(bound.model)) {
        if (code == BN_CLICKED) {
            Forward([radio] { radio->Click(); });
            SyncNative(bound);
        }
    }
}

bool Win32FormRenderer::Clickable(const TControl& model) const {
    if (dynamic_cast<const TSpeedButton*>(&model) != nullptr) {
        return true;
    }
    if (const auto* label = dynamic_cast<const TLabel*>(&model)) {
        return static_cast<bool>(label->OnClick) || static_cast<bool>(label->OnDblClick);
    }
    if (const auto* image = dynamic_cast<const TImage*>(&model)) {
        return static_cast<bool>(image->OnClick);
    }
    return false;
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
    const TControl* control = ClickableAt(point);
    return control != nullptr && dynamic_cast<const TSpeedButton*>(control) == nullptr;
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
    if (auto* label = dynamic_cast<TLabel*>(pressed_)) {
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
    if (auto* button = dynamic_cast<TSpeedButton*>(pressed)) {
        Forward([button] { button->Click(); });
    } else if (auto* label = dynamic_cast<TLabel*>(pressed)) {
        Forward([label] { label->Click(); });
    } else if (auto* image = dynamic_cast<TImage*>(pressed)) {
        Forward([image] { image->Click(); });
    }
}

void Win32FormRenderer::MouseMove(POINT point) {
    TControl* over = ClickableAt(point);
    if (dynamic_cast<TSpeedButton*>(over) == nullptr) {
        over = nullptr;
    }
    if (over == hovered_) {
        return;
    }
    if (hovered_ != nullptr) {
        Invalidate(AreaOf(*hovered_));
    }
    hovered_ = over;
    if (hovered_ != nullptr) {
        Invalidate(AreaOf(*hovered_));
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window_, 0};
        ::TrackMouseEvent(&track);
    }
}

void Win32FormRenderer::MouseLeave() {
    if (hovered_ != nullptr) {
        Invalidate(AreaOf(*hovered_));
        hovered_ = nullptr;
    }
}

}  // namespace tideload
