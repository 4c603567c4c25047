#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "vcl/application.h"
#include "vcl/controls.h"
#include "vcl/image.h"
#include "win32/dpi.h"
#include "win32/memo_feed.h"
#include "win32/memo_menu.h"

namespace tideload {

// Mirrors a tree of control models in one Win32 window: a native child
// control where Windows has one (combo box, edit, radio button, progress
// bar, memo, and speed buttons as owner-drawn buttons), placed by the
// models' bounds and ordered for Tab in reading order; every other control
// (labels, static texts, shapes, bevels, images, panels, the status bar)
// drawn by the window itself into a back buffer. Model changes update the
// native control or repaint the control's area (a memo's new lines are
// written in batches, while it is in view, and its items open as the
// edit's context menu); the user's clicks, keys, typing and choices go to
// the models, which run the form's handlers. A speed button's hint shows
// as a tooltip. An exception that escapes a handler is shown by the
// application.
class Win32FormRenderer {
  public:
    Win32FormRenderer(TApplication& application, HWND window);
    // Unbinds every model, so that models which outlive the window stay safe.
    ~Win32FormRenderer();
    Win32FormRenderer(const Win32FormRenderer&) = delete;
    Win32FormRenderer& operator=(const Win32FormRenderer&) = delete;

    // Binds the children of `root` (the window's form); the root's own
    // changes (caption, size, visibility) go to `onRootChanged`.
    void Build(TControl& root, std::function<void(TControl&)> onRootChanged);

    // The models' bounds and fonts are in the pixels of a 96-DPI screen;
    // the renderer shows them at the window's DPI (from the start, and from
    // each SetDpi on), so that nothing is stretched from pixels.
    UINT Dpi() const { return scale_.dpi; }
    // WM_DPICHANGED: fonts, places and pictures at `dpi`.
    void SetDpi(UINT dpi);

    // The timer the renderer sets on its window to write the memos' new
    // lines in batches; the window procedure passes its WM_TIMER to LogTick.
    static constexpr UINT_PTR LogTimer = 16;
    static constexpr UINT LogIntervalMs = 100;

    // The window procedure's parts.
    void Paint(HDC dc, const RECT& area);
    void LogTick();
    void Command(HWND control, WORD code);
    // WM_DRAWITEM: a speed button's face.
    void DrawItem(const DRAWITEMSTRUCT& item);
    // Colours of a native child control: WM_CTLCOLOREDIT / WM_CTLCOLORSTATIC.
    HBRUSH ControlColours(HWND control, HDC dc);
    void MouseDown(POINT point);
    void MouseUp(POINT point);
    void DoubleClick(POINT point);
    // True when the point is over a control that the user can click.
    bool OverClickable(POINT point);

    // The native control that shows `model`; null when it is drawn.
    HWND NativeOf(const TControl& model) const;
    // The model that `native` shows; null for a window of no model.
    const TControl* ModelOf(HWND native) const;
    // Where `model` is shown in the window's client area, in its pixels (a
    // label as wide as its text); empty when it is not shown.
    RECT AreaOf(const TControl& model);
    // The model and every parent up to the form are visible, and each tab
    // sheet on the way is its page control's active page.
    bool Shown(const TControl& model) const;

    // Called when a native control was shown, hidden, enabled or disabled,
    // so that the window can keep the keyboard focus where the user can
    // reach it.
    std::function<void()> OnReachChanged;

  private:
    struct Bound {
        TControl* model = nullptr;
        HWND native = nullptr;
        RECT lastArea{};
        bool lastShown = false;
        COLORREF ground = CLR_INVALID;
        std::unique_ptr<Win32MemoFeed> log;
        std::unique_ptr<Win32MemoMenu> menu;
    };

    struct ButtonLook {
        bool sunken = false;
        bool hovered = false;
        bool focused = false;
    };

    void BindTree(TControl& model);
    HWND CreateNative(TControl& model, int id);
    void OrderTabStops();
    // Tracks the mouse over a speed button for its hover face.
    static LRESULT CALLBACK HoverProcedure(HWND native, UINT message, WPARAM wparam, LPARAM lparam,
                                           UINT_PTR id, DWORD_PTR self);
    void ModelChanged(Bound& bound);
    void SyncNative(Bound& bound);
    void SyncComboBox(const TComboBox& combo, HWND native);
    void ComboBoxCommand(Bound& bound, WORD code);
    void PlaceNatives();
    // Repaints what changed in the back buffer; the native controls that
    // show part of it (radio buttons' ground, buttons' surroundings) follow.
    void RefreshCanvas();
    void SyncGrounds(const RECT& refreshed);
    void Invalidate(const RECT& area);
    // A tooltip control that shows each speed button's hint over its button.
    void CreateTips();
    void SyncTips();
    // Arms the log timer when a memo in view has lines to write.
    void ScheduleLog();
    bool InView(const Bound& bound) const;
    void EnsureCanvas();
    // Where `model` sits in the form, in the design's pixels.
    POINT OriginOf(const TControl& model) const;

    void PaintTree(HDC dc, TControl& model, POINT origin);
    void PaintControl(HDC dc, TControl& model, const RECT& place);
    void PaintLabel(HDC dc, const TLabel& label);
    void PaintSpeedButton(HDC dc, const TSpeedButton& button, const RECT& place,
                          const ButtonLook& look);
    void PaintImage(HDC dc, const TImage& image, const RECT& place);
    void PaintStatusBar(HDC dc, const TStatusBar& bar, const RECT& place);

    // The topmost shown control at `point` that takes clicks.
    TControl* ClickableAt(POINT point);
    bool Clickable(const TControl& model) const;
    void Forward(const std::function<void()>& call);

    HFONT FontOf(const TFont& font);
    // Where a label draws its text, and whether it wraps: a label designed
    // two lines high wraps; a left-aligned one-line label grows to fit its
    // text and wraps when even the room up to its parent's edge is too narrow.
    RECT LabelArea(const TLabel& label, bool& wrap);

    TApplication& application_;
    HWND window_;
    DpiScale scale_;
    TControl* root_ = nullptr;
    std::vector<Bound> bound_;
    std::unordered_map<const TControl*, std::size_t> index_;
    std::unordered_map<HWND, std::size_t> natives_;
    std::map<std::tuple<std::string, int, bool, bool>, HFONT> fonts_;
    std::map<COLORREF, HBRUSH> brushes_;
    HDC canvas_ = nullptr;
    HBITMAP canvasBitmap_ = nullptr;
    HGDIOBJ canvasOld_ = nullptr;
    SIZE canvasSize_{};
    RECT dirty_{};
    bool syncing_ = false;
    bool logTimerArmed_ = false;
    struct Tip {
        std::size_t bound;
        std::string text;
    };
    HWND tips_ = nullptr;
    std::vector<Tip> tipTools_;
    TControl* pressed_ = nullptr;
    const TControl* hovered_ = nullptr;
};

}  // namespace tideload
