#include "ais/target_index.h"

#include <algorithm>
#include <iterator>

namespace tideload {

void TargetIndex::Clear() {
    std::fill(std::begin(slotIndex_), std::end(slotIndex_), kEmptySlot);
    std::fill(std::begin(slotMmsi_), std::end(slotMmsi_), 0U);
    std::fill(std::begin(heapPosition_), std::end(heapPosition_), std::int16_t{-1});
    std::fill(std::begin(stamp_), std::end(stamp_), 0U);
    heapSize_ = 0;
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

void TargetIndex::Place(int position, int index) {
    heap_[position] = static_cast<std::int16_t>(index);
    heapPosition_[index] = static_cast<std::int16_t>(position);
}

void TargetIndex::SiftUp(int position) {
    const int index = heap_[position];
    while (position > 0) {
        const int parent = (position - 1) / 2;
        if (!Older(index, heap_[parent])) {
            break;
        }
        Place(position, heap_[parent]);
        position = parent;
    }
    Place(position, index);
}

void TargetIndex::SiftDown(int position) {
    const int index = heap_[position];
    for (;;) {
        int child = 2 * position + 1;
        if (child >= heapSize_) {
            break;
        }
        if (child + 1 < heapSize_ && Older(heap_[child + 1], heap_[child])) {
            ++child;
        }
        if (!Older(heap_[child], index)) {
            break;
        }
        Place(position, heap_[child]);
        position = child;
    }
    Place(position, index);
}

void TargetIndex::Touch(int index, std::uint64_t heard) {
    if (index < 1 || index >= kAisTargetCapacity) {
        return;
    }
    const std::uint64_t previous = stamp_[index];
    stamp_[index] = heard;
    int position = heapPosition_[index];
    if (position < 0) {
        position = heapSize_++;
        Place(position, index);
        SiftUp(position);
    } else if (heard < previous) {
        SiftUp(position);
    } else if (heard > previous) {
        SiftDown(position);
    }
}

}  // namespace tideload
