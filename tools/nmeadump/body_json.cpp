#include "body_json.h"

#include <cstring>

namespace tideload::nmeadump {

namespace {

constexpr FieldDesc kQuery[] = {
    NMEADUMP_FIELD(QueryBody, formatter),
};

constexpr BodyFields kQueryBody = {"Q", kQuery};

}  // namespace

const BodyFields* FindBodyFields(const char* formatter) {
    if (std::strcmp(formatter, kQueryBody.formatter) == 0) {
        return &kQueryBody;
    }
    for (const auto family : {NavigationBodies(), AisSafetyBodies(), ProprietaryBodies()}) {
        for (const BodyFields& body : family) {
            if (std::strcmp(formatter, body.formatter) == 0) {
                return &body;
            }
        }
    }
    return nullptr;
}

void WriteHeader(JsonWriter& out, const SentenceRecord& record) {
    out.BeginObject();
    out.Key("start");
    WriteChar(out, record.start);
    out.Key("talker");
    out.String(BoundedText(record.talker, sizeof record.talker));
    out.Key("formatter");
    out.String(BoundedText(record.formatter, sizeof record.formatter));
    out.Key("subtype");
    WriteChar(out, record.subtype);
    out.Key("group");
    out.Int(record.group);
    out.EndObject();
}

void WriteBody(JsonWriter& out, const SentenceRecord& record, JsonForm form) {
    out.BeginObject();
    char formatter[sizeof record.formatter + 1] = {};
    std::memcpy(formatter, record.formatter, sizeof record.formatter);
    if (const BodyFields* fields = FindBodyFields(formatter)) {
        WriteFields(out, record.body.raw, sizeof record.body.raw, fields->fields, form);
    }
    out.EndObject();
}

}  // namespace tideload::nmeadump
