#pragma once

// The latest message of each type that is not about one station, kept whole
// (types 12 and 14 cut to their first 131 and 129 bytes).

#include <cstdint>

#include "ais/message.h"

namespace tideload {

#pragma pack(push, 1)

struct AisKeptSafetyAddressed {  // type 12, first 131 bytes
    std::uint8_t type;
    std::uint8_t repeat;
    std::uint32_t mmsi;
    std::uint8_t sequence;
    std::uint32_t destination;
    std::uint8_t retransmit;
    std::uint8_t spare;
    char text[118];  // always NUL-terminated, a longer text cut
};

struct AisKeptSafetyBroadcast {  // type 14, first 129 bytes
    std::uint8_t type;
    std::uint8_t repeat;
    std::uint32_t mmsi;
    std::uint8_t spare;
    char text[122];  // always NUL-terminated, a longer text cut
};

#pragma pack(pop)

static_assert(sizeof(AisKeptSafetyAddressed) == 131);
static_assert(sizeof(AisKeptSafetyBroadcast) == 129);
static_assert(offsetof(AisKeptSafetyAddressed, text) == offsetof(AisSafetyAddressed, text));
static_assert(offsetof(AisKeptSafetyBroadcast, text) == offsetof(AisSafetyBroadcast, text));

template <class View>
struct AisLatestFlagged {
    View message;
    std::uint8_t newData;  // set to 1 on each store; the reader clears it
};

template <class View>
struct AisLatestRelayed {
    View message;
    std::uint8_t newData;  // set to 1 on each store; the reader clears it
    std::int32_t channel;  // channel letter minus 'A' of the sentence
    std::int32_t extra;    // value passed in with the message
};

struct AisLatestMessages {
    AisBinaryAddressed type6;
    AisLatestFlagged<AisKeptSafetyAddressed> type12;
    AisLatestFlagged<AisKeptSafetyBroadcast> type14;
    AisLatestRelayed<AisInterrogation> type15;
    AisLatestRelayed<AisDataLinkManagement> type20;
    AisAidToNavigation type21;
    AisLatestFlagged<AisChannelManagement> type22;
    AisLatestFlagged<AisGroupAssignment> type23;
};

}  // namespace tideload
