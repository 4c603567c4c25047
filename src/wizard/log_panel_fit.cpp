#include "wizard/log_panel_fit.h"

#include <algorithm>

#include "wizard/form1.h"

namespace tideload {
namespace {

// Least heights: a thin strip still parts the memos from the wizard, and
// the memos show eight lines.
constexpr int kLeastStrip = 8;
constexpr int kLeastMemos = 120;

// What is left of `height` after giving up to `wanted` pixels, never less
// than `least` (nor more than it was).
int GiveWay(int height, int least, int& wanted) {
    const int given = std::clamp(height - least, 0, wanted);
    wanted -= given;
    return height - given;
}

}  // namespace

LogPanelDesign LogPanelDesignOf(const TForm1& form) {
    return LogPanelDesign{form.PanelView.Top(), form.Panel2.Height(), form.MemoTX.Height(),
                          form.StatusBar1.Height()};
}

void FitLogPanel(TForm1& form, const LogPanelDesign& design, int room) {
    int missing = std::max(design.FullHeight() - room, 0);
    const int strip = GiveWay(design.strip, kLeastStrip, missing);
    const int memos = GiveWay(design.memos, kLeastMemos, missing);
    form.Panel2.SetHeight(strip);
    for (TMemo* memo : {&form.MemoTX, &form.MemoRX}) {
        memo->SetBounds(memo->Left(), strip, memo->Width(), memos);
    }
    form.PanelView.SetHeight(strip + memos);
    form.StatusBar1.SetBounds(form.StatusBar1.Left(), design.top + strip + memos,
                              form.StatusBar1.Width(), design.statusBar);
    form.SetHeight(design.top + strip + memos + design.statusBar);
}

}  // namespace tideload
