#include "tag_json.h"

#include <cstring>
#include <string_view>

namespace tideload::nmeadump {

namespace {

constexpr int kMillisecondPlaces = 3;

std::string_view Station(const char (&name)[kTagStationCapacity]) {
    return {name, strnlen(name, sizeof name)};
}

void WriteSource(JsonWriter& out, const TagBlock& tags) {
    out.String(Station(tags.source));
}

void WriteDestination(JsonWriter& out, const TagBlock& tags) {
    out.String(Station(tags.destination));
}

// Unix seconds; with the milliseconds as a fraction when they were sent.
void WriteTime(JsonWriter& out, const TagBlock& tags) {
    if (tags.timeSentInMilliseconds) {
        out.Decimal(tags.timeMilliseconds, kMillisecondPlaces);
    } else {
        out.Int(tags.timeMilliseconds / 1000);
    }
}

void WriteGroup(JsonWriter& out, const TagBlock& tags) {
    out.BeginObject();
    out.Key("sentence");
    out.Int(tags.group.sentence);
    out.Key("total");
    out.Int(tags.group.total);
    out.Key("id");
    out.Int(tags.group.id);
    out.EndObject();
}

void WriteLineCount(JsonWriter& out, const TagBlock& tags) {
    out.Int(tags.lineCount);
}

struct TagMember {
    std::uint8_t bit;
    const char* key;
    void (*write)(JsonWriter& out, const TagBlock& tags);
};

constexpr TagMember kTagMembers[] = {
    {kTagSource, "source", WriteSource},
    {kTagDestination, "destination", WriteDestination},
    {kTagTime, "time", WriteTime},
    {kTagGroup, "group", WriteGroup},
    {kTagLineCount, "lineCount", WriteLineCount},
};

}  // namespace

void WriteTags(JsonWriter& out, const TagBlock& tags) {
    out.BeginObject();
    for (const TagMember& member : kTagMembers) {
        if (tags.Has(member.bit)) {
            out.Key(member.key);
            member.write(out, tags);
        }
    }
    out.EndObject();
}

}  // namespace tideload::nmeadump
