#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace tideload::sim {

using SteadyClock = std::chrono::steady_clock;
using TimePoint = SteadyClock::time_point;

// A first-in first-out byte buffer: whole texts go in at the back, the
// transmitter takes bytes from the front. Storage is reused, so steady traffic
// allocates nothing once the buffer has grown to its working size.
class ByteQueue {
  public:
    ByteQueue() { buffer_.reserve(8192); }

    void Append(std::string_view bytes) { buffer_.append(bytes); }
    std::string_view Front() const { return std::string_view(buffer_).substr(head_); }
    std::size_t Size() const { return buffer_.size() - head_; }
    bool Empty() const { return Size() == 0; }
    void Consume(std::size_t count);
    void Clear() {
        buffer_.clear();
        head_ = 0;
    }

  private:
    std::string buffer_;
    std::size_t head_ = 0;
};

// Texts that become due at a later time (the device's reply latency). Due
// times never decrease, so the texts leave in the order they came in.
class DelayedQueue {
  public:
    // Returns when the text leaves: due, or later when an earlier text leaves later.
    TimePoint Append(TimePoint due, std::string_view bytes);
    // Moves every text due at now into out.
    void MoveDue(TimePoint now, ByteQueue& out);
    bool Empty() const { return marks_.empty(); }
    TimePoint NextDue() const { return marks_.front().due; }
    void Clear();

  private:
    struct Mark {
        TimePoint due;
        std::size_t length;
    };
    ByteQueue bytes_;
    std::deque<Mark> marks_;
};

}  // namespace tideload::sim
