#include "ais/target_index.h"

#include <algorithm>
#include <iterator>

namespace tideload {

void TargetIndex::Clear() {
    std::fill(std::begin(slots_), std::end(slots_), Slot{0U, kEmptySlot});
    std::fill(std::begin(entries_), std::end(entries_), Entry{0U, kNone, kNone});
    oldest_ = kNone;
    newest_ = kNone;
}

int TargetIndex::Find(std::uint32_t mmsi) const {
    for (int slot = Home(mmsi);; slot = (slot + 1) & (kSlots - 1)) {
        if (slots_[slot].index == kEmptySlot) {
            return -1;
        }
        if (slots_[slot].mmsi == mmsi) {
            return slots_[slot].index;
        }
    }
}

void TargetIndex::Insert(std::uint32_t mmsi, int index) {
    int slot = Home(mmsi);
    while (slots_[slot].index != kEmptySlot) {
        slot = (slot + 1) & (kSlots - 1);
    }
    slots_[slot] = Slot{mmsi, static_cast<std::int16_t>(index)};
    entries_[index].mmsi = mmsi;
}

int TargetIndex::ReleaseLeastRecent() {
    if (oldest_ != kNone) {
        Erase(entries_[oldest_].mmsi);
    }
    return oldest_;
}

// Linear probing without tombstones: after emptying a slot, move back every
// later key of the run whose home lies at or before the hole.
void TargetIndex::Erase(std::uint32_t mmsi) {
    int hole = Home(mmsi);
    while (slots_[hole].index != kEmptySlot && slots_[hole].mmsi != mmsi) {
        hole = (hole + 1) & (kSlots - 1);
    }
    if (slots_[hole].index == kEmptySlot) {
        return;
    }
    slots_[hole].index = kEmptySlot;
    for (int slot = (hole + 1) & (kSlots - 1); slots_[slot].index != kEmptySlot;
         slot = (slot + 1) & (kSlots - 1)) {
        const int home = Home(slots_[slot].mmsi);
        const int distanceToSlot = (slot - home) & (kSlots - 1);
        const int distanceToHole = (hole - home) & (kSlots - 1);
        if (distanceToHole < distanceToSlot) {
            slots_[hole] = slots_[slot];
            slots_[slot].index = kEmptySlot;
            hole = slot;
        }
    }
}

void TargetIndex::Touch(int index) {
    if (index < 1 || index >= kAisTargetCapacity || index == newest_) {
        return;
    }
    // Every listed entry but the newest has a newer one; an entry not yet
    // listed has none.
    Entry& entry = entries_[index];
    const int older = entry.older;
    const int newer = entry.newer;
    if (newer != kNone) {
        if (older != kNone) {
            entries_[older].newer = static_cast<std::int16_t>(newer);
        } else {
            oldest_ = newer;
        }
        entries_[newer].older = static_cast<std::int16_t>(older);
    }
    entry.older = static_cast<std::int16_t>(newest_);
    entry.newer = kNone;
    if (newest_ != kNone) {
        entries_[newest_].newer = static_cast<std::int16_t>(index);
    } else {
        oldest_ = index;
    }
    newest_ = index;
}

}  // namespace tideload
