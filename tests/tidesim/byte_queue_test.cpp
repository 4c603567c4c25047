#include "tidesim/byte_queue.h"

#include <gtest/gtest.h>

#include <string>

namespace tideload::sim {
namespace {

using namespace std::chrono_literals;

TEST(ByteQueueTest, KeepsOrderAcrossPartialConsumesAndCompaction) {
    ByteQueue queue;
    std::string expected;
    std::string taken;
    for (int i = 0; i < 2000; ++i) {
        const std::string text = "line " + std::to_string(i) + "\r\n";
        queue.Append(text);
        expected += text;
        const std::size_t step = std::min<std::size_t>(queue.Size(), 5);
        taken += queue.Front().substr(0, step);
        queue.Consume(step);
    }
    taken += queue.Front();
    queue.Consume(queue.Size() + 10);
    EXPECT_EQ(taken, expected);
    EXPECT_TRUE(queue.Empty());
}

TEST(DelayedQueueTest, ReleasesTextsWhenDueAndInOrder) {
    const TimePoint start{};
    DelayedQueue delayed;
    ByteQueue out;
    EXPECT_EQ(delayed.Append(start + 10ms, "a"), start + 10ms);
    EXPECT_EQ(delayed.Append(start + 20ms, "b"), start + 20ms);
    EXPECT_EQ(delayed.Append(start + 5ms, "c"), start + 20ms) << "never overtakes what came before";
    EXPECT_EQ(delayed.NextDue(), start + 10ms);
    delayed.MoveDue(start + 9ms, out);
    EXPECT_EQ(out.Front(), "");
    delayed.MoveDue(start + 10ms, out);
    EXPECT_EQ(out.Front(), "a");
    delayed.MoveDue(start + 20ms, out);
    EXPECT_EQ(out.Front(), "abc");
    EXPECT_TRUE(delayed.Empty());
}

}  // namespace
}  // namespace tideload::sim
