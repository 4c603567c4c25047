#pragma once

#include <cstdint>
#include <vector>

namespace tideload::sim {

// What the device took in and reported for one transfer of a part, from the
// host's naming of it (DBG 107=p) on. A part the host names anew (after a
// restart, after a failure, after the other part) gets an entry of its own,
// and so does a further transfer announced without naming a part; a repeat of
// the part the device is in, before any block of it, does not.
struct PartRecord {
    int part = 0;  // 1 kernel, 2 application, 0 blocks announced with no part named
    std::int32_t blocks_announced = 0;
    std::int32_t blocks_received = 0;  // blocks taken as good, the end block included
    // Every raw block byte heard for the part: damaged, half and refused blocks too.
    std::uint64_t block_bytes_received = 0;
    bool image_complete = false;  // the end block arrived and the image is whole
    bool byte_sum_ok = false;     // a TPS with the right byte sum arrived
    bool programmed_after_sum = false;
    bool programmed_without_sum = false;  // -8888 without asking for the byte sum
    bool has_last_status = false;
    std::int32_t last_status = 0;  // the last DBG 104 value sent for the part
};

// The device's account of a run, for a campaign that tallies outcomes.
struct RunRecord {
    std::vector<PartRecord> parts;
    bool restarted_after_upgrade = false;
    // After that restart it answered an identity request naming the new version.
    bool reported_new_version = false;
    bool hung_up = false;
};

}  // namespace tideload::sim
