#include "tidesim/byte_queue.h"

#include <algorithm>

namespace tideload::sim {

void ByteQueue::Consume(std::size_t count) {
    head_ += std::min(count, Size());
    if (head_ == buffer_.size()) {
        Clear();
    } else if (head_ >= 4096 && head_ * 2 >= buffer_.size()) {
        buffer_.erase(0, head_);
        head_ = 0;
    }
}

TimePoint DelayedQueue::Append(TimePoint due, std::string_view bytes) {
    if (!marks_.empty() && due < marks_.back().due) {
        due = marks_.back().due;
    }
    bytes_.Append(bytes);
    marks_.push_back(Mark{due, bytes.size()});
    return due;
}

void DelayedQueue::MoveDue(TimePoint now, ByteQueue& out) {
    while (!marks_.empty() && marks_.front().due <= now) {
        out.Append(bytes_.Front().substr(0, marks_.front().length));
        bytes_.Consume(marks_.front().length);
        marks_.pop_front();
    }
}

void DelayedQueue::Clear() {
    bytes_.Clear();
    marks_.clear();
}

}  // namespace tideload::sim
