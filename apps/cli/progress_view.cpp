#include "progress_view.h"

#include <algorithm>

#include "terminal_text.h"
#include "wizard/form1.h"

namespace tideload {

namespace {

constexpr int BarWidth = 20;

// Blocks of the whole upgrade, and those of them sent so far.
struct BlockCount {
    int done = 0;
    int total = 0;
};

BlockCount UpgradeBlocks(const UpgradeRecord& record) {
    BlockCount count;
    count.total = record.images[0].blocks + record.images[1].blocks;
    if (record.outcome.finished) {
        count.done = count.total;
    } else if (record.outcome.part == 1) {
        count.done = record.outcome.block;
    } else if (record.outcome.part == 2) {
        count.done = record.images[0].blocks + record.outcome.block;
    }
    return count;
}

// What is happening, in a few words; the time in it counts on, so a log
// compares the words alone.
std::string Activity(const TForm1& form, bool& counting) {
    const UpgradeRecord& record = form.Record();
    const UpgradeEngine& engine = form.Engine();
    counting = false;
    if (record.outcome.confirmation == Confirmation::Waiting) {
        return "waiting for the restarted device";
    }
    if (record.outcome.finished) {
        return "finished";
    }
    const char* part = form.UpgradePart == 2 ? "application" : "kernel";
    if (engine.DeviceProgramming()) {
        // Between the parts the wizard already holds the application, while
        // the device still writes the kernel it was sent last.
        counting = true;
        return std::string("device programs the ") +
               (record.outcome.part == 2 ? "application" : "kernel") + " " +
               std::to_string(engine.ProgrammingTicks() / 10) + " s";
    }
    switch (form.Stage) {
        case StageStarting:
        case StageConnecting:
            return "connecting";
        case StageReadInfo:
        case StageVerifyInfo:
            return "reading the device";
        case StageTransfer:
            if (form.TransferActive != 0 && form.BlockNumber > 0) {
                counting = true;
                return std::string(part) + " " + std::to_string(form.BlockNumber) + "/" +
                       std::to_string(form.BlockTotal);
            }
            return std::string("announcing the ") + part;
        default:
            // The run has ended: what the status line says about it.
            return TerminalText(record.statusLine);
    }
}

std::string MinutesAndSeconds(double seconds) {
    const int whole = static_cast<int>(seconds + 0.5);
    char text[24];
    std::snprintf(text, sizeof text, "%d:%02d", whole / 60, whole % 60);
    return text;
}

}  // namespace

void ProgressView::Break() {
    if (line_open_) {
        std::fputc('\n', out_);
        line_open_ = false;
    }
}

void ProgressView::Update(const TForm1& form, bool at_once) {
    // Looked at twenty times a second at most: the loop steps once a block,
    // and a look composes texts.
    const auto now = Clock::now();
    if (!at_once && now - last_look_ < std::chrono::milliseconds(50)) {
        return;
    }
    last_look_ = now;
    const UpgradeRecord& record = form.Record();
    const BlockCount blocks = UpgradeBlocks(record);
    const int percent = blocks.total > 0 ? blocks.done * 100 / blocks.total : 0;
    const bool transferring = form.Stage == StageTransfer && form.TransferActive != 0;

    // Speed counts from the first block of each part, so the pause between
    // the parts does not show as a slow start.
    if (form.UpgradePart != last_part_) {
        last_part_ = form.UpgradePart;
        timing_ = false;
    }
    if (transferring && form.BlockNumber > 0 && !timing_) {
        timing_ = true;
        part_first_block_ = form.BlockNumber;
        part_start_ = Clock::now();
    }

    bool counting = false;
    const std::string activity = Activity(form, counting);
    if (activity.empty()) {
        return;
    }
    const std::string words =
        counting ? activity.substr(0, activity.find_first_of("0123456789")) : activity;
    const bool changed = (interactive_ ? activity != last_activity_ : words != last_activity_) ||
                         percent / 10 != last_tenth_;
    if (!changed && (!interactive_ || now - last_draw_ < std::chrono::milliseconds(100))) {
        return;
    }
    last_draw_ = now;
    last_activity_ = interactive_ ? activity : words;
    last_tenth_ = percent / 10;

    std::string line = "[";
    const int filled = percent * BarWidth / 100;
    line.append(static_cast<std::size_t>(filled), '#');
    line.append(static_cast<std::size_t>(BarWidth - filled), '.');
    char figure[16];
    std::snprintf(figure, sizeof figure, "] %3d%%  ", percent);
    line += figure;
    line += activity;
    if (timing_ && transferring && form.BlockTotal > 0) {
        const double seconds = std::chrono::duration<double>(now - part_start_).count();
        const int sent = std::max(form.BlockNumber - part_first_block_, 0);
        const double rate = seconds > 0.0 ? sent * kBlockSize / seconds : 0.0;
        if (rate > 0.0) {
            char speed[64];
            std::snprintf(
                speed, sizeof speed, "  %.1f KiB/s  %s left", rate / 1024.0,
                MinutesAndSeconds((blocks.total - blocks.done) * kBlockSize / rate).c_str());
            line += speed;
        }
    }
    if (columns_ > 1 && static_cast<int>(line.size()) >= columns_) {
        line.resize(static_cast<std::size_t>(columns_ - 1));
    }
    std::fprintf(out_, "%s%s", interactive_ ? "\r\033[K" : "", line.c_str());
    if (interactive_) {
        line_open_ = true;
    } else {
        std::fputc('\n', out_);
    }
    std::fflush(out_);
}

}  // namespace tideload
