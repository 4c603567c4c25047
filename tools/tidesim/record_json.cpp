/*
 * Builds the run record as JSON text by hand with string appends and snprintf. RecordJson writes
 * the chaos settings or nulls, then the drawn troubles as an object keyed by trouble name, then
 * one object per part through AppendPart, and finally the run's flags and end string. Strings from
 * the header go through AppendQuoted; numbers and the flag names from kPartFlags are written raw.
 */
#include "tidesim/record_json.h"

#include <cstdio>

namespace tideload::sim {
namespace {

void AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
}

const char* Bool(bool value) {
    return value ? "true" : "false";
}

// One flag of a part, named once for the text.
struct PartFlag {
    const char* name;
    // A pointer to member lets one loop print every flag in table order; a new bool flag needs
    // only a row here.
    bool PartRecord::*member;
};
constexpr PartFlag kPartFlags[] = {
    {"image_complete", &PartRecord::image_complete},
    {"byte_sum_ok", &PartRecord::byte_sum_ok},
    {"programmed_after_sum", &PartRecord::programmed_after_sum},
    {"programmed_without_sum", &PartRecord::programmed_without_sum},
};

void AppendPart(std::string& out, const PartRecord& part) {
    // snprintf never writes past text; the fixed keys and the three numbers are the only content
    // of this part.
    char text[160];
    std::snprintf(text, sizeof text,
                  "{\"part\": %d, \"blocks_announced\": %ld, \"blocks_received\": %ld, "
                  "\"block_bytes_received\": %llu",
                  part.part, static_cast<long>(part.blocks_announced),
                  static_cast<long>(part.blocks_received),
                  static_cast<unsigned long long>(part.block_bytes_received));
    out += text;
    for (const PartFlag& flag : kPartFlags) {
        out += ", \"";
        out += flag.name;
        out += "\": ";
        out += Bool(part.*flag.member);
    }
    out += ", \"last_status\": ";
    // A part that was sent no status prints null rather than the default 0, so 0 is never read as
    // a status that was sent.
    out += part.has_last_status ? std::to_string(part.last_status) : "null";
    out += '}';
}

}  // namespace

std::string RecordJson(const RecordHeader& header, const RunRecord& run) {
    std::string out = "{\n";
    if (header.chaos) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "  \"seed\": %lu,\n  \"level\": %d,\n  \"time_scale\": %g,\n"
                      "  \"blocks\": %d,\n",
                      static_cast<unsigned long>(header.chaos->seed), header.chaos->level,
                      header.chaos->time_scale, header.chaos->blocks);
        out += text;
    } else {
        // Without chaos, time_scale and blocks are left out entirely while seed and level are
        // null.
        out += "  \"seed\": null,\n  \"level\": null,\n";
    }
    out += "  \"drew\": {";
    for (std::size_t i = 0; i < header.drew.size(); ++i) {
        // A separator goes before every entry but the first; an empty list closes right after its
        // opener as {} or [].
        out += i == 0 ? "\n    " : ",\n    ";
        AppendQuoted(out, header.drew[i].trouble);
        out += ": ";
        AppendQuoted(out, header.drew[i].detail);
    }
    out += header.drew.empty() ? "},\n" : "\n  },\n";
    out += "  \"parts\": [";
    for (std::size_t i = 0; i < run.parts.size(); ++i) {
        out += i == 0 ? "\n    " : ",\n    ";
        AppendPart(out, run.parts[i]);
    }
    out += run.parts.empty() ? "],\n" : "\n  ],\n";
    out += "  \"restarted_after_upgrade\": ";
    out += Bool(run.restarted_after_upgrade);
    out += ",\n  \"reported_new_version\": ";
    out += Bool(run.reported_new_version);
    out += ",\n  \"hung_up\": ";
    out += Bool(run.hung_up);
    out += ",\n  \"end\": ";
    AppendQuoted(out, header.end);
    out += "\n}\n";
    return out;
}

}  // namespace tideload::sim
