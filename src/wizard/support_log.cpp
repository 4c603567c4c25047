#include "wizard/support_log.h"

#include <algorithm>
#include <cstring>

namespace tideload {

namespace {

void Fill(SupportLog::Line& line, SupportLog::Direction direction, std::string_view text,
          std::int64_t milliseconds) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    const std::size_t kept = std::min(text.size(), sizeof line.text);
    std::memcpy(line.text, text.data(), kept);
    line.length = static_cast<std::uint16_t>(kept);
    line.fullLength = static_cast<std::uint32_t>(text.size());
    line.direction = direction;
    line.milliseconds = milliseconds;
}

}  // namespace

void SupportLog::Clear() {
    head_.clear();
    tailNext_ = 0;
    tailCount_ = 0;
    leftOut_ = 0;
}

void SupportLog::Add(Direction direction, std::string_view text, std::int64_t milliseconds) {
    if (head_.capacity() < kHeadLines) {
        head_.reserve(kHeadLines);
        tail_.resize(kTailLines);
    }
    if (head_.size() < kHeadLines) {
        head_.emplace_back();
        Fill(head_.back(), direction, text, milliseconds);
        return;
    }
    if (tailCount_ == kTailLines) {
        ++leftOut_;
    } else {
        ++tailCount_;
    }
    Fill(tail_[tailNext_], direction, text, milliseconds);
    tailNext_ = (tailNext_ + 1) % kTailLines;
}

}  // namespace tideload
