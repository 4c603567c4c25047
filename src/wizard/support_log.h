#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tideload {

// Every line received from the device and sent to it, with its time, kept
// for a support log. A device that chatters for hours must not grow it
// without limit: the first kHeadLines lines and the last kTailLines lines
// are kept, and those in between are counted. The room for them is taken
// once, at the first line, so that no line costs an allocation.
class SupportLog {
  public:
    enum class Direction : char { Received = '<', Sent = '>' };

    struct Line {
        std::int64_t milliseconds = 0;  // since the run began
        Direction direction = Direction::Received;
        std::uint16_t length = 0;      // bytes kept in text (a longer line keeps its start)
        std::uint32_t fullLength = 0;  // bytes the line had
        char text[160] = {};
    };

    static constexpr std::size_t kHeadLines = 2000;
    static constexpr std::size_t kTailLines = 8000;

    // Forgets the lines of the previous run; the room stays.
    void Clear();
    void Add(Direction direction, std::string_view text, std::int64_t milliseconds);

    std::size_t Count() const { return head_.size() + tailCount_; }
    std::size_t LeftOut() const { return leftOut_; }

    // Calls visit(line) for each kept line in order, and leftOut(count)
    // once where lines were left out.
    template <class Visit, class LeftOutVisit>
    void ForEach(Visit visit, LeftOutVisit leftOut) const {
        for (const Line& line : head_) {
            visit(line);
        }
        if (leftOut_ > 0) {
            leftOut(leftOut_);
        }
        const std::size_t first = tailCount_ < kTailLines ? 0 : tailNext_;
        for (std::size_t i = 0; i < tailCount_; ++i) {
            visit(tail_[(first + i) % kTailLines]);
        }
    }

  private:
    std::vector<Line> head_;
    std::vector<Line> tail_;
    std::size_t tailNext_ = 0;
    std::size_t tailCount_ = 0;
    std::size_t leftOut_ = 0;
};

}  // namespace tideload
