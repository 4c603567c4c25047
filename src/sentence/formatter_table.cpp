#include "sentence/formatter_table.h"

#include <cstring>

#include "catalogue/proprietary.h"
#include "sentence/query.h"

namespace tideload {

namespace {

constexpr FormatterRow kFormatters[] = {
    // key    group              parse       compose       update       fetch
    {"GGA", GroupPosition, nullptr, nullptr, nullptr, nullptr},
    {"GLL", GroupPosition, nullptr, nullptr, nullptr, nullptr},
    {"GBS", GroupPosition, nullptr, nullptr, nullptr, nullptr},
    {"GSA", GroupPosition, nullptr, nullptr, nullptr, nullptr},
    {"GSV", GroupPosition, nullptr, nullptr, nullptr, nullptr},
    {"RMC", GroupPosition, nullptr, nullptr, nullptr, nullptr},
    {"VTG", GroupPosition, nullptr, nullptr, nullptr, nullptr},
    {"ZDA", GroupPosition, nullptr, nullptr, nullptr, nullptr},
    {"DTM", GroupPosition, nullptr, nullptr, nullptr, nullptr},

    {"ROT", GroupHeading, nullptr, nullptr, nullptr, nullptr},
    {"HDT", GroupHeading, nullptr, nullptr, nullptr, nullptr},
    {"VBW", GroupHeading, nullptr, nullptr, nullptr, nullptr},
    {"GNS", GroupHeading, nullptr, nullptr, nullptr, nullptr},

    {"LRI", GroupLongRange, nullptr, nullptr, nullptr, nullptr},
    {"LRF", GroupLongRange, nullptr, nullptr, nullptr, nullptr},
    {"LR1", GroupLongRange, nullptr, nullptr, nullptr, nullptr},
    {"LR2", GroupLongRange, nullptr, nullptr, nullptr, nullptr},
    {"LR3", GroupLongRange, nullptr, nullptr, nullptr, nullptr},

    {"ABK", GroupAis, nullptr, nullptr, nullptr, nullptr},
    {"ACA", GroupAis, nullptr, nullptr, nullptr, nullptr},
    {"ACK", GroupAis, nullptr, nullptr, nullptr, nullptr},
    {"ACS", GroupAis, nullptr, nullptr, nullptr, nullptr},
    {"ALR", GroupAis, nullptr, nullptr, nullptr, nullptr},
    {"SSD", GroupAis, nullptr, nullptr, nullptr, nullptr},
    {"VSD", GroupAis, nullptr, nullptr, nullptr, nullptr},
    {"ABM", GroupAis, nullptr, nullptr, nullptr, nullptr},
    {"BBM", GroupAis, nullptr, nullptr, nullptr, nullptr},
    {"VDM", GroupAis, nullptr, nullptr, nullptr, nullptr},
    {"VDO", GroupAis, nullptr, nullptr, nullptr, nullptr},
    {"TXT", GroupAis, nullptr, nullptr, nullptr, nullptr},

    {"DSC", GroupDsc, nullptr, nullptr, nullptr, nullptr},
    {"DSE", GroupDsc, nullptr, nullptr, nullptr, nullptr},
    {"DSI", GroupDsc, nullptr, nullptr, nullptr, nullptr},
    {"DSR", GroupDsc, nullptr, nullptr, nullptr, nullptr},

    {"MID", GroupProprietary, ParseMid, ComposeMid, UpdateMid, FetchMid},
    {"BDY", GroupProprietary, ParseBdy, ComposeBdy, UpdateBdy, FetchBdy},
    {"TST", GroupProprietary, ParseTst, ComposeTst, UpdateTst, FetchTst},
    {"FRQ", GroupProprietary, ParseFrq, ComposeFrq, UpdateFrq, FetchFrq},
    {"BTH", GroupProprietary, ParseBth, ComposeBth, UpdateBth, FetchBth},
    {"DBG", GroupProprietary, ParseDbg, ComposeDbg, UpdateDbg, FetchDbg},
    {"TPS", GroupProprietary, ParseTps, ComposeTps, UpdateTps, FetchTps},
    {"MOB", GroupProprietary, ParseMob, ComposeMob, UpdateMob, FetchMob},

    {"AAR", GroupOther, nullptr, nullptr, nullptr, nullptr},
    {"ACE", GroupOther, nullptr, nullptr, nullptr, nullptr},
    {"ACF", GroupOther, nullptr, nullptr, nullptr, nullptr},
    {"AFB", GroupOther, nullptr, nullptr, nullptr, nullptr},
    {"AFC", GroupOther, nullptr, nullptr, nullptr, nullptr},
    {"AID", GroupOther, nullptr, nullptr, nullptr, nullptr},
    {"AKE", GroupOther, nullptr, nullptr, nullptr, nullptr},
    {"ARW", GroupOther, nullptr, nullptr, nullptr, nullptr},
    {"MCR", GroupOther, nullptr, nullptr, nullptr, nullptr},
    {"MPR", GroupOther, nullptr, nullptr, nullptr, nullptr},
    {"TSP", GroupOther, nullptr, nullptr, nullptr, nullptr},
    {"VER", GroupOther, nullptr, nullptr, nullptr, nullptr},

    // Read, but belonging to no group: nothing of them is stored.
    {"AIQ", GroupUnknown, nullptr, nullptr, nullptr, nullptr},
    {"GRS", GroupUnknown, nullptr, nullptr, nullptr, nullptr},
    {"GST", GroupUnknown, nullptr, nullptr, nullptr, nullptr},
    {"OSD", GroupUnknown, nullptr, nullptr, nullptr, nullptr},
    {"RMA", GroupUnknown, nullptr, nullptr, nullptr, nullptr},
    {"WPL", GroupUnknown, nullptr, nullptr, nullptr, nullptr},
    {"Smg", GroupUnknown, nullptr, nullptr, nullptr, nullptr},

    {"Q", GroupQuery, ParseQuery, nullptr, nullptr, nullptr},
};

constexpr bool SameKey(const char* a, const char* b) {
    for (int i = 0; i < 4; ++i) {
        if (a[i] != b[i]) {
            return false;
        }
        if (a[i] == '\0') {
            return true;
        }
    }
    return true;
}

constexpr bool KeysAreUnique() {
    for (const FormatterRow& a : kFormatters) {
        int matches = 0;
        for (const FormatterRow& b : kFormatters) {
            matches += SameKey(a.key, b.key) ? 1 : 0;
        }
        if (matches != 1) {
            return false;
        }
    }
    return true;
}

static_assert(KeysAreUnique(), "every formatter has one row");

// A formatter equals a key when their first three characters match, NULs
// included; a fourth character is never part of a formatter.
bool KeyMatches(const char* key, const char* formatter) {
    for (int i = 0; i < 3; ++i) {
        if (key[i] != formatter[i]) {
            return false;
        }
        if (key[i] == '\0') {
            return true;
        }
    }
    return true;
}

}  // namespace

std::span<const FormatterRow> FormatterTable() {
    return kFormatters;
}

const FormatterRow* FindFormatter(const char* formatter) {
    for (const FormatterRow& row : kFormatters) {
        if (KeyMatches(row.key, formatter)) {
            return &row;
        }
    }
    return nullptr;
}

SentenceGroup ClassifyFormatter(const SentenceRecord& record) {
    if (record.formatter[0] == 'Q') {
        return GroupQuery;
    }
    const FormatterRow* row = FindFormatter(record.formatter);
    return row == nullptr ? GroupUnknown : row->group;
}

}  // namespace tideload
