#include "ais/codec.h"

#include <cstring>

namespace tideload {

AisCodec::AisCodec(AisClock* clock) : clock_(clock != nullptr ? clock : &systemClock_) {
    InitAisFieldTables();
    InitTargetTable();
}

void AisCodec::InitAisFieldTables() {
    std::memset(&latest_, 0, sizeof latest_);
    latest_.type23.message.lonNE = 181.0F;
    latest_.type23.message.latNE = 91.0F;
    latest_.type23.message.lonSW = 181.0F;
    latest_.type23.message.latSW = 91.0F;
    lastTargetIndex_ = -1;
    lastMessageCode_ = -1;
}

void AisCodec::InitTargetTable() {
    for (AisTarget& target : table_.targets) {
        ResetTarget(target);
    }
    table_.targetCount = 1;
    index_.Clear();
}

void ResetTarget(AisTarget& target) {
    std::memset(&target, 0, sizeof target);
    target.category = kAisEmptyEntry;
    target.lon = 181.0F;
    target.lat = 91.0F;
    target.cog = 361.0F;
    target.heading = 511.0F;
    target.flags = kAisFlagDte;
}

void AisCodec::CountMessage(std::int32_t index, bool isVdo) {
    if (index < 0 || index >= table_.targetCount) {
        return;
    }
    AisTarget& target = table_.targets[index];
    if (isVdo) {
        ++target.vdoCount;
    } else {
        ++target.vdmCount;
    }
}

}  // namespace tideload
