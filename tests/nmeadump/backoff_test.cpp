#include "backoff.h"

#include <gtest/gtest.h>

#include <vector>

namespace tideload::nmeadump {
namespace {

using std::chrono::seconds;

std::vector<long long> Waits(Backoff& backoff, int count) {
    std::vector<long long> waits;
    for (int i = 0; i < count; ++i) {
        waits.push_back(backoff.Next().count());
    }
    return waits;
}

TEST(BackoffTest, DoublesUpToTheCapAndStartsAgainAfterAConnection) {
    Backoff backoff;
    EXPECT_EQ(Waits(backoff, 8), (std::vector<long long>{1, 2, 4, 8, 16, 30, 30, 30}));
    backoff.Reset();
    EXPECT_EQ(Waits(backoff, 3), (std::vector<long long>{1, 2, 4}));
}

TEST(BackoffTest, ACapBelowADoublingIsKept) {
    Backoff backoff(seconds(3), seconds(10));
    EXPECT_EQ(Waits(backoff, 4), (std::vector<long long>{3, 6, 10, 10}));
}

}  // namespace
}  // namespace tideload::nmeadump
