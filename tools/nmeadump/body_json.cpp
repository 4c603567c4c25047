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

Json HeaderJson(const SentenceRecord& record) {
    Json header = Json::object();
    header["start"] = CharValue(record.start);
    header["talker"] = BoundedText(record.talker, sizeof record.talker);
    header["formatter"] = BoundedText(record.formatter, sizeof record.formatter);
    header["subtype"] = CharValue(record.subtype);
    header["group"] = record.group;
    return header;
}

Json BodyJson(const SentenceRecord& record) {
    Json body = Json::object();
    char formatter[sizeof record.formatter + 1] = {};
    std::memcpy(formatter, record.formatter, sizeof record.formatter);
    if (const BodyFields* fields = FindBodyFields(formatter)) {
        WriteFields(body, record.body.raw, sizeof record.body.raw, fields->fields);
    }
    return body;
}

}  // namespace tideload::nmeadump
