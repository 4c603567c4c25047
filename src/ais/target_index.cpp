#include "ais/target_index.h"

#include <algorithm>
#include <iterator>

namespace tideload {

void TargetIndex::Clear() {
    std::fill(std::begin(slotIndex_), std::end(slotIndex_), kEmptySlot);
    std::fill(std::begin(slotMmsi_), std::end(slotMmsi_), 0U);
    std::fill(std::begin(entryMmsi_), std::end(entryMmsi_), 0U);
    std::fill(std::begin(older_), std::end(older_), kNone);
    std::fill(std::begin(newer_), std::end(newer_), kNone);
    oldest_ = kNone;
    newest_ = kNone;
}

int TargetIndex::Find(std::uint32_t mmsi) const {
    for (int slot = Home(mmsi);; slot = (slot + 1) & (kSlots - 1)) {
        if (slotIndex_[slot] == kEmptySlot) {
            return -1;
        }
        if (slotMmsi_[slot] == mmsi) {
            return slotIndex_[slot];
        }
    }
}

void TargetIndex::Insert(std::uint32_t mmsi, int index) {
    int slot = Home(mmsi);
    while (slotIndex_[slot] != kEmptySlot) {
        slot = (slot + 1) & (kSlots - 1);
    }
    slotMmsi_[slot] = mmsi;
    slotIndex_[slot] = static_cast<std::int16_t>(index);
    entryMmsi_[index] = mmsi;
}

int TargetIndex::ReleaseLeastRecent() {
    if (oldest_ != kNone) {
        Erase(entryMmsi_[oldest_]);
    }
    return oldest_;
}

// Linear probing without tombstones: after emptying a slot, move back every
// later key of the run whose home lies at or before the hole.
void TargetIndex::Erase(std::uint32_t mmsi) {
    int hole = Home(mmsi);
    while (slotIndex_[hole] != kEmptySlot && slotMmsi_[hole] != mmsi) {
        hole = (hole + 1) & (kSlots - 1);
    }
    if (slotIndex_[hole] == kEmptySlot) {
        return;
    }
    slotIndex_[hole] = kEmptySlot;
    for (int slot = (hole + 1) & (kSlots - 1); slotIndex_[slot] != kEmptySlot;
         slot = (slot + 1) & (kSlots - 1)) {
        const int home = Home(slotMmsi_[slot]);
        const int distanceToSlot = (slot - home) & (kSlots - 1);
        const int distanceToHole = (hole - home) & (kSlots - 1);
        if (distanceToHole < distanceToSlot) {
            slotMmsi_[hole] = slotMmsi_[slot];
            slotIndex_[hole] = slotIndex_[slot];
            slotIndex_[slot] = kEmptySlot;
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
    const int older = older_[index];
    const int newer = newer_[index];
    if (newer != kNone) {
        if (older != kNone) {
            newer_[older] = static_cast<std::int16_t>(newer);
        } else {
            oldest_ = newer;
        }
        older_[newer] = static_cast<std::int16_t>(older);
    }
    older_[index] = static_cast<std::int16_t>(newest_);
    newer_[index] = kNone;
    if (newest_ != kNone) {
        newer_[newest_] = static_cast<std::int16_t>(index);
    } else {
        oldest_ = index;
    }
    newest_ = index;
}

}  // namespace tideload
