#pragma once

#include <chrono>
#include <cstdio>
#include <string>

namespace tideload {

class TForm1;

// The upgrade's progress on the terminal: a bar with the percentage, the
// status line, the block count, and what technicians expect of a flasher:
// bytes sent, speed and time left. On a terminal one line is redrawn in
// place; into a file or pipe a line is written when the status changes or
// the percentage passes another tenth.
class ProgressView {
  public:
    ProgressView(std::FILE* out, bool interactive) : out_(out), interactive_(interactive) {}

    void Update(const TForm1& form);
    // Ends a line drawn in place, before other output.
    void Break();

  private:
    using Clock = std::chrono::steady_clock;

    std::FILE* out_;
    bool interactive_;
    bool line_open_ = false;
    std::string last_status_;
    bool last_programming_ = false;
    int last_tenth_ = -1;
    int last_part_ = 0;
    bool timing_ = false;
    int part_first_block_ = 0;
    Clock::time_point part_start_{};
    Clock::time_point last_draw_{};
};

}  // namespace tideload
