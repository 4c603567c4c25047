#include "tidesim/line_noise.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

namespace tideload::sim {
namespace {

// Bytes of every value, in an order that does not repeat for a while.
std::string LineBytes(std::size_t count) {
    std::string bytes(count, '\0');
    std::uint32_t state = 12345;
    for (char& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

std::string PassAll(LineNoise& noise, std::string_view bytes) {
    ByteQueue out;
    noise.Pass(bytes, out);
    return std::string(out.Front());
}

// True when every byte of part appears in whole in the same order.
bool IsSubsequence(std::string_view part, std::string_view whole) {
    std::size_t at = 0;
    for (const char byte : whole) {
        if (at < part.size() && part[at] == byte) {
            ++at;
        }
    }
    return at == part.size();
}

TEST(LineNoiseTest, WithoutProbabilitiesEveryByteArrivesAsSent) {
    const std::string sent = LineBytes(100000);
    LineNoise noise(NoiseConfig{}, 1);
    EXPECT_FALSE(noise.Active());
    EXPECT_EQ(PassAll(noise, sent), sent);
    EXPECT_EQ(noise.Passed(), sent.size());
    EXPECT_EQ(noise.Flipped(), 0u);
    EXPECT_EQ(noise.Dropped(), 0u);
}

TEST(LineNoiseTest, DamagesBytesAtTheGivenRates) {
    struct Case {
        const char* legend;
        double flip;
        double drop;
    };
    const Case cases[] = {
        {"a decent line", 0.0002, 0.0002},
        {"flips only", 0.01, 0.0},
        {"drops only", 0.0, 0.03},
        {"both, often", 0.1, 0.2},
    };
    constexpr std::size_t kBytes = 1000000;
    const std::string sent = LineBytes(kBytes);
    for (const Case& c : cases) {
        LineNoise noise(NoiseConfig{c.flip, c.drop, 7}, 1);
        const std::string received = PassAll(noise, sent);
        struct Rate {
            const char* what;
            double probability;
            std::uint64_t count;
        };
        for (const Rate& rate :
             {Rate{"flipped", c.flip, noise.Flipped()}, Rate{"dropped", c.drop, noise.Dropped()}}) {
            const double mean = kBytes * rate.probability;
            const double spread = 5 * std::sqrt(mean * (1 - rate.probability)) + 1;
            EXPECT_NEAR(static_cast<double>(rate.count), mean, spread)
                << c.legend << ": bytes " << rate.what;
        }
        EXPECT_EQ(noise.Passed(), kBytes) << c.legend;
        EXPECT_EQ(received.size(), kBytes - noise.Dropped()) << c.legend;
    }
}

TEST(LineNoiseTest, AFlipChangesOneBitAndADropLeavesTheRestInOrder) {
    const std::string sent = LineBytes(20000);

    LineNoise flipping(NoiseConfig{1.0, 0.0, 3}, 1);
    const std::string flipped = PassAll(flipping, sent);
    ASSERT_EQ(flipped.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const auto difference = static_cast<unsigned char>(sent[i] ^ flipped[i]);
        ASSERT_EQ(std::popcount(difference), 1) << "byte " << i;
    }

    LineNoise dropping(NoiseConfig{0.0, 0.5, 3}, 1);
    const std::string kept = PassAll(dropping, sent);
    EXPECT_EQ(kept.size() + dropping.Dropped(), sent.size());
    EXPECT_TRUE(IsSubsequence(kept, sent));
}

TEST(LineNoiseTest, TheSeedAndStreamDecideTheDamageHoweverTheBytesAreCut) {
    const std::string sent = LineBytes(50000);
    const NoiseConfig config{0.01, 0.01, 99};
    LineNoise whole(config, 1);
    const std::string reference = PassAll(whole, sent);

    LineNoise pieces(config, 1);
    ByteQueue out;
    for (std::size_t at = 0; at < sent.size(); at += 37) {
        pieces.Pass(std::string_view(sent).substr(at, 37), out);
    }
    EXPECT_EQ(std::string(out.Front()), reference) << "same seed, bytes in pieces";

    LineNoise other_stream(config, 2);
    EXPECT_NE(PassAll(other_stream, sent), reference) << "the other direction";
    LineNoise other_seed(NoiseConfig{0.01, 0.01, 100}, 1);
    EXPECT_NE(PassAll(other_seed, sent), reference) << "another seed";
}

TEST(LineNoiseTest, RefusesProbabilitiesOutsideZeroToOne) {
    struct Case {
        const char* legend;
        NoiseConfig config;
        bool usable;
    };
    const Case cases[] = {
        {"none", {0.0, 0.0, 1}, true},
        {"every byte flipped", {1.0, 0.0, 1}, true},
        {"half and half", {0.5, 0.5, 1}, true},
        {"more than certain", {0.0, 1.5, 1}, false},
        {"negative", {-0.1, 0.0, 1}, false},
        {"together above one", {0.7, 0.5, 1}, false},
        {"not a number", {std::nan(""), 0.0, 1}, false},
    };
    for (const Case& c : cases) {
        const std::string error = CheckNoise(c.config);
        EXPECT_EQ(error.empty(), c.usable) << c.legend << ": " << error;
        if (!c.usable) {
            EXPECT_NE(error.find("--flip"), std::string::npos) << c.legend << ": " << error;
        }
    }
}

}  // namespace
}  // namespace tideload::sim
