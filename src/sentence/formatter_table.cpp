#include "sentence/formatter_table.h"

#include <cstring>

#include "catalogue/ais_safety.h"
#include "catalogue/navigation.h"
#include "catalogue/proprietary.h"
#include "sentence/query.h"

namespace tideload {

namespace {

constexpr FormatterRow kFormatters[] = {
    // key    group              parse       compose       update       fetch
    {"GGA", GroupPosition, ParseGga, nullptr, UpdateGga, nullptr},
    {"GLL", GroupPosition, ParseGll, nullptr, UpdateGll, nullptr},
    {"GBS", GroupPosition, ParseGbs, ComposeGbs, UpdateGbs, FetchGbs},
    {"GSA", GroupPosition, ParseGsa, ComposeGsa, UpdateGsa, FetchGsa},
    {"GSV", GroupPosition, ParseGsv, nullptr, nullptr, nullptr},
    {"RMC", GroupPosition, ParseRmc, ComposeRmc, UpdateRmc, FetchRmc},
    {"VTG", GroupPosition, ParseVtg, nullptr, UpdateVtg, nullptr},
    {"ZDA", GroupPosition, ParseZda, nullptr, UpdateZda, nullptr},
    {"DTM", GroupPosition, ParseDtm, nullptr, nullptr, nullptr},

    {"ROT", GroupHeading, ParseRot, nullptr, nullptr, nullptr},
    {"HDT", GroupHeading, ParseHdt, ComposeHdt, UpdateHdt, FetchHdt},
    {"VBW", GroupHeading, ParseVbw, nullptr, nullptr, nullptr},
    {"GNS", GroupHeading, ParseGns, nullptr, nullptr, nullptr},

    {"LRI", GroupLongRange, nullptr, nullptr, nullptr, nullptr},
    {"LRF", GroupLongRange, nullptr, nullptr, nullptr, nullptr},
    {"LR1", GroupLongRange, nullptr, nullptr, nullptr, nullptr},
    {"LR2", GroupLongRange, nullptr, nullptr, nullptr, nullptr},
    {"LR3", GroupLongRange, nullptr, nullptr, nullptr, nullptr},

    {"ABK", GroupAis, ParseAbk, ComposeAbk, UpdateAbk, nullptr},
    {"ACA", GroupAis, ParseAca, ComposeAca, UpdateAca, FetchAca},
    {"ACK", GroupAis, ParseAck, ComposeAck, UpdateAck, FetchAck},
    {"ACS", GroupAis, ParseAcs, ComposeAcs, UpdateAcs, FetchAcs},
    {"ALR", GroupAis, ParseAlr, ComposeAlr, UpdateAlr, FetchAlr},
    {"SSD", GroupAis, ParseSsd, ComposeSsd, UpdateSsd, FetchSsd},
    {"VSD", GroupAis, ParseVsd, ComposeVsd, UpdateVsd, FetchVsd},
    {"ABM", GroupAis, ParseAbm, ComposeAbm, UpdateAbm, nullptr},
    {"BBM", GroupAis, ParseBbm, ComposeBbm, nullptr, nullptr},
    {"VDM", GroupAis, ParseVdm, ComposeVdm, nullptr, nullptr},
    {"VDO", GroupAis, ParseVdm, ComposeVdm, nullptr, nullptr},
    {"TXT", GroupAis, ParseTxt, nullptr, nullptr, nullptr},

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
    {"AIQ", GroupUnknown, ParseAiq, nullptr, nullptr, nullptr},
    {"GRS", GroupUnknown, ParseGrs, nullptr, nullptr, nullptr},
    {"GST", GroupUnknown, ParseGst, nullptr, nullptr, nullptr},
    {"OSD", GroupUnknown, ParseOsd, nullptr, nullptr, nullptr},
    {"RMA", GroupUnknown, ParseRma, nullptr, nullptr, nullptr},
    {"WPL", GroupUnknown, ParseWpl, nullptr, nullptr, nullptr},
    {"Smg", GroupUnknown, ParseSmg, nullptr, nullptr, nullptr},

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
