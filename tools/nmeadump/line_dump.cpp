#include "line_dump.h"

#include <string>

#include "ais_json.h"
#include "body_json.h"
#include "refusal.h"
#include "sentence/framing.h"

namespace tideload::nmeadump {

namespace {

Json Unread(Json object, const char* result, const std::string& reason) {
    object["decoded"] = false;
    object["result"] = result;
    object["reason"] = reason;
    return object;
}

}  // namespace

const char* ResultWord(DecodeResult result) {
    switch (result) {
        case DecodeResult::Refused:
            return "refused";
        case DecodeResult::Read:
            return "read";
        case DecodeResult::ReadNoMessage:
            return "read_no_message";
        case DecodeResult::PayloadRefused:
            return "payload_refused";
        case DecodeResult::MessageRefused:
            return "message_refused";
        case DecodeResult::MessageDecoded:
            return "message_decoded";
    }
    return "unknown";
}

LineDump::LineDump() : layer_(std::make_unique<SentenceLayer>()) {}

Json LineDump::Dump(std::string_view text, long lineNumber) {
    Json object = Json::object();
    object["line"] = lineNumber;
    object["text"] = std::string(text);

    if (text.empty()) {
        return Unread(std::move(object), "skipped", "empty line");
    }
    if (text.front() == '#') {
        return Unread(std::move(object), "skipped", "comment");
    }
    if (text.find('\0') != std::string_view::npos) {
        return Unread(std::move(object), "refused", "holds a NUL character");
    }
    const std::string line = std::string(text) + "\r\n";
    // Text a receiver appended after the check sum does not count.
    const std::size_t length = SentenceLength(line.c_str());
    if (length > kMaxLibraryLine) {
        return Unread(std::move(object), "refused",
                      std::to_string(length) + " characters with CR LF, more than " +
                          std::to_string(kMaxLibraryLine));
    }
    // Read all the same: real receivers send such lines; the device may not.
    if (length > kMaxReceivedLine) {
        object["overLong"] = std::to_string(length) + " characters with CR LF, more than the " +
                             std::to_string(kMaxReceivedLine) + " of a sentence";
    }
    if (line.front() != '$' && line.front() != '!') {
        return Unread(std::move(object), "refused", "does not begin with $ or !");
    }

    const DecodeResult result = layer_->DecodeSentence(line.c_str(), kMaxLibraryLine);
    if (result == DecodeResult::Refused) {
        return Unread(std::move(object), ResultWord(result), RefusalReason(line.c_str()));
    }
    object["decoded"] = result == DecodeResult::Read || result == DecodeResult::MessageDecoded;
    object["result"] = ResultWord(result);
    object["header"] = HeaderJson(layer_->received);
    object["body"] = BodyJson(layer_->received);
    if (result == DecodeResult::MessageDecoded) {
        object["ais"] = AisMessageJson(layer_->message);
    }
    return object;
}

Json LineDump::Targets() const {
    const AisTargetTable& table = layer_->Codec().Table();
    Json targets = Json::array();
    for (int index = 0; index < table.targetCount; ++index) {
        const AisTarget& target = table.targets[index];
        // Own ship's entry is in use from the start; it is written once a
        // VDO has stamped it.
        if (index == 0 && target.firstSeenDate.year == 0 && target.mmsi == 0) {
            continue;
        }
        targets.push_back(AisTargetJson(target, index));
    }
    return targets;
}

}  // namespace tideload::nmeadump
