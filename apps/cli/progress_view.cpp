#include "progress_view.h"

#include <algorithm>

#include "wizard/form1.h"

namespace tideload {

namespace {

constexpr int BarWidth = 30;
constexpr int ImageBlockBytes = 263;

// A status that only counts on (seconds waited) is the same status to a log.
std::string WithoutDigits(const std::string& status) {
    std::string text;
    for (const char c : status) {
        if (c < '0' || c > '9') {
            text.push_back(c);
        }
    }
    return text;
}

}  // namespace

void ProgressView::Break() {
    if (line_open_) {
        std::fputc('\n', out_);
        line_open_ = false;
    }
}

void ProgressView::Update(const TForm1& form) {
    const int percent = std::clamp(form.ProgressBar2.Position(), 0, 100);
    const std::string& status = form.lblUpgradeStatus.Caption();
    const bool transferring = form.Stage == StageTransfer && form.TransferActive != 0;
    const int block = transferring ? form.BlockNumber : 0;

    // Speed counts from the first block of each part, so the pause between
    // the parts does not show as a slow start.
    if (form.UpgradePart != last_part_) {
        last_part_ = form.UpgradePart;
        timing_ = false;
    }
    if (transferring && block > 0 && !timing_) {
        timing_ = true;
        part_first_block_ = block;
        part_start_ = Clock::now();
    }

    const std::string& part = form.lbl2ndAISUpgradeStatus.Caption();
    const bool changed = (interactive_ ? status != last_status_
                                       : WithoutDigits(status) != WithoutDigits(last_status_)) ||
                         percent / 10 != last_tenth_ ||
                         form.Engine().DeviceProgramming() != last_programming_;
    const auto now = Clock::now();
    if (!changed && (!interactive_ || now - last_draw_ < std::chrono::milliseconds(100))) {
        return;
    }
    last_draw_ = now;
    last_status_ = status;
    last_programming_ = form.Engine().DeviceProgramming();
    last_tenth_ = percent / 10;

    char bar[BarWidth + 1] = {};
    const int filled = percent * BarWidth / 100;
    for (int i = 0; i < BarWidth; ++i) {
        bar[i] = i < filled ? '#' : '.';
    }
    char detail[160] = {};
    if (timing_ && transferring && form.BlockTotal > 0) {
        const double seconds = std::chrono::duration<double>(Clock::now() - part_start_).count();
        const int blocks = std::max(block - part_first_block_, 0);
        const double bytes = static_cast<double>(block) * ImageBlockBytes;
        const double rate = seconds > 0.0 ? blocks * ImageBlockBytes / seconds : 0.0;
        const double left = rate > 0.0 ? (form.BlockTotal - block) * ImageBlockBytes / rate : 0.0;
        std::snprintf(detail, sizeof detail, "  %d/%d  %.1f KiB  %.1f KiB/s  %d s left", block,
                      form.BlockTotal, bytes / 1024.0, rate / 1024.0, static_cast<int>(left + 0.5));
    }
    if (form.Engine().DeviceProgramming()) {
        std::snprintf(detail, sizeof detail, "  %d s", form.Engine().ProgrammingTicks() / 10);
    }
    std::fprintf(out_, "%s[%s] %3d%%  %s%s%s%s", interactive_ ? "\r\033[K" : "", bar, percent,
                 part.c_str(), part.empty() ? "" : "  ", status.c_str(), detail);
    if (interactive_) {
        line_open_ = true;
    } else {
        std::fputc('\n', out_);
    }
    std::fflush(out_);
}

}  // namespace tideload
