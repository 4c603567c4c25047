#pragma once

// Lookup structures kept beside the target table so that an update costs a
// hash probe and a few list steps instead of scans over 2250 entries, with
// exactly the answers of the scans: the entry of an MMSI among entries 1 and
// up (own ship, entry 0, is compared directly by the caller, and comes first),
// and the least recently heard entry. The entries are kept in the order they
// were last heard, not by clock readings, so that order holds when the local
// clock is set back.

#include <cstdint>

#include "ais/target.h"

namespace tideload {

class TargetIndex {
  public:
    TargetIndex() { Clear(); }

    void Clear();

    // The entry (1 and up) holding `mmsi`, or -1.
    int Find(std::uint32_t mmsi) const;
    // `mmsi` must not be held yet by another entry of 1 and up.
    void Insert(std::uint32_t mmsi, int index);
    // Forgets the MMSI of the entry heard longest ago and answers that entry
    // for reuse; -1 when no entry of 1 and up is in use. The entry keeps its
    // place in the order until it is touched.
    int ReleaseLeastRecent();

    // Makes an entry (1 and up) the most recently heard, taking it into the
    // order when it is not there yet.
    void Touch(int index);

  private:
    static constexpr int kSlotBits = 13;
    static constexpr int kSlots = 1 << kSlotBits;  // load at most 0.28
    static_assert(kSlots > kAisTargetCapacity);
    static constexpr std::int16_t kEmptySlot = -1;
    static constexpr std::int16_t kNone = -1;

    void Erase(std::uint32_t mmsi);

    static int Home(std::uint32_t mmsi) {
        return static_cast<int>((mmsi * 0x9E3779B1U) >> (32 - kSlotBits));
    }

    // A probe reads one slot: the key and its entry side by side.
    struct Slot {
        std::uint32_t mmsi;
        std::int16_t index;  // kEmptySlot when free
    };
    Slot slots_[kSlots];

    // Per entry, side by side for the same reason: its MMSI (so that
    // releasing it does not read the entry, which the one heard longest ago
    // rarely has in the cache) and its neighbours in the order of hearing.
    struct Entry {
        std::uint32_t mmsi;
        std::int16_t older;
        std::int16_t newer;
    };
    Entry entries_[kAisTargetCapacity];
    // The entries in use, from the one heard longest ago to the newest.
    int oldest_ = kNone;
    int newest_ = kNone;
};

}  // namespace tideload
