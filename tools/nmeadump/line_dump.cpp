#include "line_dump.h"

#include <cstdio>

#include "ais_json.h"
#include "body_json.h"
#include "refusal.h"
#include "sentence/framing.h"
#include "sentence/tag_block.h"
#include "tag_json.h"

namespace tideload::nmeadump {

namespace {

void WriteUnread(JsonWriter& out, const char* result, std::string_view reason) {
    out.Key("decoded");
    out.Bool(false);
    out.Key("result");
    out.String(result);
    out.Key("reason");
    out.String(reason);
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

LineDump::LineDump(JsonForm form, TargetTimes times, AisClock* wallClock)
    : layer_(
          std::make_unique<SentenceLayer>(times == TargetTimes::FromLog ? &logClock_ : wallClock)),
      form_(form) {
    line_.reserve(kReceiveBufferSize);
}

void LineDump::Dump(std::string_view text, long lineNumber, JsonWriter& out) {
    out.BeginObject();
    out.Key("line");
    out.Int(lineNumber);
    out.Key("text");
    out.String(text);
    WriteOutcome(text, out);
    out.EndObject();
    out.EndLine();
}

void LineDump::WriteOutcome(std::string_view text, JsonWriter& out) {
    if (text.empty()) {
        WriteUnread(out, "skipped", "empty line");
        return;
    }
    if (text.front() == '#') {
        WriteUnread(out, "skipped", "comment");
        return;
    }
    if (text.find('\0') != std::string_view::npos) {
        WriteUnread(out, "refused", "holds a NUL character");
        return;
    }
    const TagBlockResult tagBlock = ReadTagBlock(text);
    if (tagBlock.outcome == TagBlockOutcome::Refused) {
        WriteUnread(out, "refused", tagBlock.Reason());
        return;
    }
    if (tagBlock.outcome == TagBlockOutcome::Read) {
        out.Key("tags");
        WriteTags(out, tagBlock.tags);
    }
    // Taken before the sentence, so that a message the line completes gets
    // the line's own time.
    const bool hasTagTime =
        tagBlock.tags.Has(kTagTime) && logClock_.TakeUnixTime(tagBlock.tags.timeMilliseconds);

    line_.assign(text.substr(tagBlock.length));
    line_.append("\r\n");
    // Text a receiver appended after the check sum does not count.
    const std::size_t length = SentenceLength(line_.c_str());
    ReasonRoom reason;
    if (length > kMaxLibraryLine) {
        WriteUnread(out, "refused",
                    Printed(reason, std::snprintf(reason.data(), reason.size(),
                                                  "%zu characters with CR LF, more than %zu",
                                                  length, kMaxLibraryLine)));
        return;
    }
    // Read all the same: real receivers send such lines; the device may not.
    if (length > kMaxReceivedLine) {
        out.Key("overLong");
        out.String(Printed(reason, std::snprintf(reason.data(), reason.size(),
                                                 "%zu characters with CR LF, more than the %zu "
                                                 "of a sentence",
                                                 length, kMaxReceivedLine)));
    }
    if (line_.front() != '$' && line_.front() != '!') {
        WriteUnread(out, "refused", "does not begin with $ or !");
        return;
    }

    const DecodeResult result = layer_->DecodeSentence(line_.c_str(), kMaxLibraryLine);
    if (result == DecodeResult::Refused) {
        WriteUnread(out, ResultWord(result), RefusalReason(line_.c_str(), reason));
        return;
    }
    // A line's tag block time counts before the time its sentence carries.
    if (result == DecodeResult::Read && !hasTagTime) {
        logClock_.TakeFix(layer_->received);
    }
    out.Key("decoded");
    out.Bool(result == DecodeResult::Read || result == DecodeResult::MessageDecoded);
    out.Key("result");
    out.String(ResultWord(result));
    if (result == DecodeResult::PayloadRefused) {
        out.Key("reason");
        out.String(PayloadRefusalReason(layer_->assembled, reason));
    }
    out.Key("header");
    WriteHeader(out, layer_->received);
    out.Key("body");
    WriteBody(out, layer_->received, form_);
    if (result == DecodeResult::MessageDecoded) {
        out.Key("ais");
        WriteAisMessage(out, layer_->message, form_);
    }
}

void LineDump::WriteTargets(JsonWriter& out) const {
    const AisTargetTable& table = layer_->Codec().Table();
    for (int index = 0; index < table.targetCount; ++index) {
        const AisTarget& target = table.targets[index];
        // Own ship's entry is in use from the start; it is written once a
        // VDO has stamped it.
        if (index == 0 && target.firstSeenDate.year == 0 && target.mmsi == 0) {
            continue;
        }
        WriteAisTarget(out, target, index, form_);
        out.EndLine();
    }
}

}  // namespace tideload::nmeadump
