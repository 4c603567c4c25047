#include "engine/upgrade_record.h"

namespace tideload {

ExitCode ExitCodeOf(const UpgradeOutcome& outcome) {
    if (outcome.finished) {
        return outcome.confirmation == Confirmation::Off ||
                       outcome.confirmation == Confirmation::Confirmed
                   ? ExitFinished
                   : ExitNotConfirmed;
    }
    return outcome.firstBlockSent ? ExitPartial : ExitUnchanged;
}

void UpgradeRecord::Begin() {
    // The statuses keep their room from run to run: a transfer reports one
    // per block, and none of them may cost an allocation.
    std::vector<StatusEvent> kept = std::move(statuses);
    kept.clear();
    kept.reserve(kStatusLimit);
    std::vector<BoxEvent> keptBoxes = std::move(boxes);
    keptBoxes.clear();
    std::string keptProgram = std::move(program);
    std::string keptEdition = std::move(edition);
    *this = UpgradeRecord{};
    program = std::move(keptProgram);
    edition = std::move(keptEdition);
    statuses = std::move(kept);
    boxes = std::move(keptBoxes);
    startedAt = std::chrono::system_clock::now();
    started = Clock::now();
}

std::int64_t UpgradeRecord::MillisecondsSinceStart() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
}

void UpgradeRecord::AddStatus(std::int32_t item, std::int32_t value) {
    if (statuses.size() >= kStatusLimit) {
        ++statusesLeftOut;
        return;
    }
    statuses.push_back({MillisecondsSinceStart(), item, value});
}

void UpgradeRecord::AddBox(std::string_view caption, std::string_view text) {
    boxes.push_back({MillisecondsSinceStart(), std::string(caption), std::string(text)});
}

std::string_view UpgradeRecord::Result() const {
    if (outcome.finished) {
        return Exit() == ExitFinished ? "finished" : "not-confirmed";
    }
    if (interrupted) {
        return "interrupted";
    }
    if (outcome.firstBlockSent) {
        return "failed-partial";
    }
    return answer == "no" ? "declined" : "failed";
}

std::string_view UpgradeRecord::LastBox() const {
    return boxes.empty() ? std::string_view() : std::string_view(boxes.back().text);
}

std::string_view ConfirmationName(Confirmation confirmation) {
    switch (confirmation) {
        case Confirmation::Off:
            return "off";
        case Confirmation::Waiting:
            return "waiting";
        case Confirmation::Confirmed:
            return "confirmed";
        case Confirmation::OtherVersion:
            return "other-version";
        case Confirmation::NoAnswer:
            return "no-answer";
    }
    return "off";
}

}  // namespace tideload
