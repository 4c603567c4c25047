#pragma once

#include <chrono>
#include <cstdio>
#include <string>

namespace tideload {

class TForm1;

// The upgrade's progress on the terminal, read from the run's record and the
// wizard's stage: a bar with the percentage of the whole upgrade (both
// images), what is happening, and what technicians expect of a flasher:
// speed and time left, in a line no wider than the terminal (80 columns into
// a file or pipe). On a terminal the line is redrawn in place; into a file or pipe a line is
// written when what is happening changes or the percentage passes another tenth.
class ProgressView {
  public:
    ProgressView(std::FILE* out, bool interactive, int columns)
        : out_(out), interactive_(interactive), columns_(columns) {}

    // `at_once`: draws any change now (the run is ending), not at the next look.
    void Update(const TForm1& form, bool at_once = false);
    // Ends a line drawn in place, before other output.
    void Break();

  private:
    using Clock = std::chrono::steady_clock;

    std::FILE* out_;
    bool interactive_;
    int columns_;
    bool line_open_ = false;
    std::string last_activity_;
    int last_tenth_ = -1;
    int last_part_ = 0;
    bool timing_ = false;
    int part_first_block_ = 0;
    Clock::time_point part_start_{};
    Clock::time_point last_draw_{};
    Clock::time_point last_look_{};
};

}  // namespace tideload
