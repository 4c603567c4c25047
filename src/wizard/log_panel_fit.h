#pragma once

namespace tideload {

class TForm1;

// The log panel below the wizard, as the design lays it out: where it
// starts, the blank strip above the two memos, the memos, and the status
// bar below them, in the form's pixels.
struct LogPanelDesign {
    int top = 0;
    int strip = 0;
    int memos = 0;
    int statusBar = 0;

    int FullHeight() const { return top + strip + memos + statusBar; }
};

// Read from the form before any fitting changed it.
LogPanelDesign LogPanelDesignOf(const TForm1& form);

// Lays the log panel out for a client at most `room` pixels high and sets
// the form's height to match. With room for the whole design the design
// stands; otherwise the strip gives way first and then the memos (which
// scroll), each down to a least height; the wizard above never does. A
// screen too short even for that gets the least layout.
void FitLogPanel(TForm1& form, const LogPanelDesign& design, int room);

}  // namespace tideload
