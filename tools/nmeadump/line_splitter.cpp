#include "line_splitter.h"

#include <algorithm>

namespace tideload::nmeadump {

void LineSplitter::Feed(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        const bool complete = end != std::string_view::npos;
        const std::string_view piece = bytes.substr(0, complete ? end : bytes.size());
        bytes.remove_prefix(complete ? end + 1 : bytes.size());
        if (dropping_) {
            dropping_ = !complete;
            continue;
        }
        if (complete && used_ == 0) {
            Deliver(piece);
            continue;
        }
        if (!Keep(piece)) {
            dropping_ = !complete;
            continue;
        }
        if (complete) {
            Deliver({open_.data(), used_});
            used_ = 0;
        }
    }
}

void LineSplitter::Finish() {
    if (used_ > 0) {
        Deliver({open_.data(), used_});
    }
    used_ = 0;
    dropping_ = false;
}

bool LineSplitter::Keep(std::string_view piece) {
    if (piece.size() <= open_.size() - used_) {
        std::copy(piece.begin(), piece.end(), open_.begin() + static_cast<std::ptrdiff_t>(used_));
        used_ += piece.size();
        return true;
    }
    if (used_ < kMaxLine) {
        const std::size_t room = kMaxLine - used_;
        std::copy_n(piece.begin(), room, open_.begin() + static_cast<std::ptrdiff_t>(used_));
    }
    used_ = 0;
    receiver_.Line({open_.data(), kMaxLine}, true);
    return false;
}

void LineSplitter::Deliver(std::string_view text) {
    if (!text.empty() && text.back() == '\r') {
        text.remove_suffix(1);
    }
    if (text.size() > kMaxLine) {
        receiver_.Line(text.substr(0, kMaxLine), true);
        return;
    }
    receiver_.Line(text, false);
}

}  // namespace tideload::nmeadump
