#pragma once

// The AIS codec's module-wide state: the target table with its lookup
// structures, the latest-message buffers and the note of the latest update.
// One instance lives for the whole run (it is large: allocate it once, not
// on the stack); each test makes its own.
//
// Use from the sentence layer, after DecodeAisMessage (message_decoder.h)
// answered true:
//     const std::int32_t index = codec.UpdateTarget(message, channel, 0, isVdo);
//     if (index >= 0 && channelFieldNotEmpty) { codec.CountMessage(index, isVdo); }

#include <cstdint>

#include "ais/latest_messages.h"
#include "ais/local_clock.h"
#include "ais/message.h"
#include "ais/target.h"
#include "ais/target_index.h"

namespace tideload {

class AisCodec {
  public:
    // `clock` stamps the entries; nullptr means the PC's local clock. The
    // clock must outlive the codec. The tables start ready (both Init calls
    // made).
    explicit AisCodec(AisClock* clock = nullptr);
    AisCodec(const AisCodec&) = delete;
    AisCodec& operator=(const AisCodec&) = delete;

    // Clears the latest-message buffers and the note of the latest update.
    void InitAisFieldTables();
    // Empties the target table: every entry not available, own ship's entry
    // in use with MMSI 0.
    void InitTargetTable();

    // Stores a decoded message in the entry of its station (own ship's for a
    // VDO, isOwn true) and answers the entry index; -1, with nothing changed,
    // for type 0 or a type above 27. `channel` is the sentence's channel
    // letter minus 'A' (negative when the field was empty); `extra` is kept
    // beside the type 15 and 20 buffers. Reads the clock once.
    std::int32_t UpdateTarget(const AisMessage& message, std::int32_t channel, std::int32_t extra,
                              bool isOwn);

    // Counts one VDO (isVdo) or VDM message in an entry in use.
    void CountMessage(std::int32_t index, bool isVdo);

    const AisTargetTable& Table() const { return table_; }
    const AisLatestMessages& Latest() const { return latest_; }
    std::int32_t LastTargetIndex() const { return lastTargetIndex_; }
    std::int32_t LastMessageCode() const { return lastMessageCode_; }

  private:
    int FindOrTake(std::uint32_t mmsi, bool isOwn, bool& isNew);
    int Evict();
    void StoreFields(const AisMessage& message, AisTarget& target, std::int32_t channel,
                     std::int32_t extra);

    SystemLocalClock systemClock_;
    AisClock* clock_;
    AisTargetTable table_;
    TargetIndex index_;
    AisLatestMessages latest_;
    std::int32_t lastTargetIndex_ = -1;
    std::int32_t lastMessageCode_ = -1;
};

// What a cleared or reused entry holds: every value not available.
void ResetTarget(AisTarget& target);

}  // namespace tideload
