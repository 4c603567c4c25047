#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "serial/unique_fd.h"

namespace tideload::test {

// A pseudo-terminal whose slave the code under test opens by its path; the
// test plays the far end on the master, which never blocks.
class PtyPair {
  public:
    enum class SlaveMode {
        // As the kernel made it: the code under test must make the slave raw
        // itself (the master shares the slave's settings).
        AsMade,
        // Raw already, for tests that play a device and check other things.
        Raw,
    };

    explicit PtyPair(SlaveMode mode = SlaveMode::AsMade);

    // Whether the pair was made; else which call failed.
    testing::AssertionResult Ok() const;
    const std::string& Path() const { return path_; }
    int Master() const { return master_.get(); }

    // While nobody holds the slave, writes on the master are lost; the pair
    // holds it until the test lets it go (once the code under test holds it).
    void ReleaseSlave() { slave_.reset(); }
    // The far end goes away: its side of the pseudo-terminal closes.
    void CloseMaster() { master_.reset(); }

    // Writes all of `bytes` on the master; false when a second passes
    // without room or the write fails.
    bool Write(const std::vector<std::uint8_t>& bytes) const;
    bool Write(std::string_view bytes) const;

    // Reads until `count` bytes came or a second passed without any.
    std::vector<std::uint8_t> Read(std::size_t count) const;
    // What the master holds, waiting up to `wait` for the first byte. What
    // the code under test wrote is there once its write returned.
    std::string Received(std::chrono::milliseconds wait = std::chrono::milliseconds(100)) const;

    // Fills the direction towards the master until the pseudo-terminal
    // takes no more, then reads a little of it back, so that a later write
    // fits only in part. Gives the number of filler bytes still queued.
    std::size_t FillTowardsMaster() const;

  private:
    UniqueFd master_;
    UniqueFd slave_;
    std::string path_;
    std::string problem_;
};

}  // namespace tideload::test
