#include "sentence/formatter_table.h"

#include <array>
#include <bit>
#include <cstring>
#include <iterator>

#include "catalogue/ais_safety.h"
#include "catalogue/dsc.h"
#include "catalogue/navigation.h"
#include "catalogue/proprietary.h"
#include "sentence/framing.h"
#include "sentence/query.h"

namespace tideload {

namespace {

constexpr FormatterRow kFormatters[] = {
    // key    group              parse       compose       update       fetch     forms
    // The forms: NMEA 2.x without the mode or station fields, 3.x, and 4.1
    // with navigational status or system and signal identifiers; a GGA with
    // a receiver's own field after the station; a short DTM of datum and
    // subdivision only; a DSC without its expansion indicator. GSV's and
    // DSE's parsers work out their own.
    {"GGA", GroupPosition, ParseGga, nullptr, UpdateGga, nullptr, FieldForms({13, 14, 15})},
    {"GLL", GroupPosition, ParseGll, nullptr, UpdateGll, nullptr, FieldForms({6, 7})},
    {"GBS", GroupPosition, ParseGbs, ComposeGbs, UpdateGbs, FetchGbs, FieldForms({8, 10})},
    {"GSA", GroupPosition, ParseGsa, ComposeGsa, UpdateGsa, FetchGsa, FieldForms({17, 18})},
    {"GSV", GroupPosition, ParseGsv, nullptr, nullptr, nullptr},
    {"RMC", GroupPosition, ParseRmc, ComposeRmc, UpdateRmc, FetchRmc, FieldForms({11, 12, 13})},
    {"VTG", GroupPosition, ParseVtg, nullptr, UpdateVtg, nullptr, FieldForms({8, 9})},
    {"ZDA", GroupPosition, ParseZda, nullptr, UpdateZda, nullptr},
    {"DTM", GroupPosition, ParseDtm, nullptr, nullptr, nullptr, FieldForms({2, 8})},

    {"ROT", GroupHeading, ParseRot, nullptr, nullptr, nullptr},
    {"HDT", GroupHeading, ParseHdt, ComposeHdt, UpdateHdt, FetchHdt},
    {"VBW", GroupHeading, ParseVbw, nullptr, nullptr, nullptr},
    {"GNS", GroupHeading, ParseGns, nullptr, nullptr, nullptr, FieldForms({12, 13})},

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

    {"DSC", GroupDsc, ParseDsc, nullptr, nullptr, nullptr, FieldForms({10, 11})},
    {"DSE", GroupDsc, ParseDse, nullptr, nullptr, nullptr},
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

// The first three characters of a formatter up to its NUL, one per byte,
// zero beyond: two formatters are the same when these are equal. A fourth
// character is never part of a formatter.
constexpr std::uint32_t PackedKey(const char* text) {
    std::uint32_t packed = 0;
    for (int i = 0; i < 3 && text[i] != '\0'; ++i) {
        packed |= static_cast<std::uint32_t>(static_cast<unsigned char>(text[i])) << (8 * i);
    }
    return packed;
}

// The rows' keys packed, searched instead of the rows themselves: every
// received sentence looks its formatter up several times.
constexpr auto kPackedKeys = [] {
    std::array<std::uint32_t, std::size(kFormatters)> keys{};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        keys[i] = PackedKey(kFormatters[i].key);
    }
    return keys;
}();

// An open-addressing index over the packed keys: every received sentence
// looks its formatter up several times, and a scan of the rows costs a few
// dozen comparisons for the common ones.
constexpr std::size_t kKeySlots = 256;
constexpr std::uint8_t kNoRow = 255;
static_assert(std::size(kFormatters) < kNoRow && std::size(kFormatters) * 2 < kKeySlots);

constexpr std::size_t KeySlot(std::uint32_t packed) {
    return static_cast<std::uint32_t>(packed * 2654435761U) >> 24;
}

constexpr auto kRowBySlot = [] {
    std::array<std::uint8_t, kKeySlots> rows{};
    rows.fill(kNoRow);
    for (std::size_t i = 0; i < kPackedKeys.size(); ++i) {
        std::size_t slot = KeySlot(kPackedKeys[i]);
        while (rows[slot] != kNoRow) {
            slot = (slot + 1) % kKeySlots;
        }
        rows[slot] = static_cast<std::uint8_t>(i);
    }
    return rows;
}();

}  // namespace

std::span<const FormatterRow> FormatterTable() {
    return kFormatters;
}

const FormatterRow* FindFormatter(const char* formatter) {
    const std::uint32_t packed = PackedKey(formatter);
    for (std::size_t slot = KeySlot(packed); kRowBySlot[slot] != kNoRow;
         slot = (slot + 1) % kKeySlots) {
        if (kPackedKeys[kRowBySlot[slot]] == packed) {
            return &kFormatters[kRowBySlot[slot]];
        }
    }
    return nullptr;
}

bool ReadAsLongestForm(char* line, std::size_t& length, std::size_t capacity, std::uint32_t forms) {
    if (forms == 0) {
        return true;
    }
    const int count = FieldCount(line, length);
    if (count >= 32 || ((forms >> count) & 1U) == 0) {
        return false;
    }
    const int longest = std::bit_width(forms) - 1;
    if (count == longest) {
        return true;
    }
    if (!AppendEmptyFields(line, capacity, longest)) {
        return false;
    }
    length += 2 * static_cast<std::size_t>(longest - count);  // ", " each
    return true;
}

SentenceGroup ClassifyFormatter(const SentenceRecord& record) {
    return ClassifyFormatter(record, FindFormatter(record.formatter));
}

SentenceGroup ClassifyFormatter(const SentenceRecord& record, const FormatterRow* row) {
    if (record.formatter[0] == 'Q') {
        return GroupQuery;
    }
    return row == nullptr ? GroupUnknown : row->group;
}

}  // namespace tideload
