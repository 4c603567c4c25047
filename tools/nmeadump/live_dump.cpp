#include "live_dump.h"

#include <cstdio>

namespace tideload::nmeadump {

LiveDump::LiveDump(ObjectSink& sink, LiveDumpSettings settings)
    : sink_(sink), settings_(settings), dump_(settings.form, TargetTimes::WallClock) {
    if (settings_.targetsEvery.count() > 0) {
        nextTargets_ = LiveClock::now() + settings_.targetsEvery;
    }
}

void LiveDump::Line(std::string_view text, bool cut) {
    ++lineNumber_;
    if (cut && source_ != nullptr) {
        std::fprintf(stderr,
                     "nmeadump: %s: line %ld has no line end within %zu bytes; cut there, the "
                     "rest up to the next line end dropped\n",
                     source_->Name().c_str(), lineNumber_, LineSplitter::kMaxLine);
    }
    dump_.Dump(text, lineNumber_, out_);
    PutWritten();
}

void LiveDump::Due(LiveClock::time_point now) {
    WriteTargets();
    // From now rather than from the missed time: a late call does not bring
    // a burst of tables.
    nextTargets_ = now + settings_.targetsEvery;
}

void LiveDump::Finish() {
    if (settings_.targetsAtEnd) {
        WriteTargets();
    }
}

void LiveDump::WriteTargets() {
    dump_.WriteTargets(out_);
    PutWritten();
}

void LiveDump::PutWritten() {
    std::string_view text = out_.Text();
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        sink_.Put(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    out_.Clear();
}

}  // namespace tideload::nmeadump
