#pragma once

// Runs each line of a log through one sentence layer, as the receive path
// does, and describes what came of it as one JSON object.

#include <memory>
#include <string>
#include <string_view>

#include "field_json.h"
#include "sentence/sentence_layer.h"

namespace tideload::nmeadump {

class LineDump {
  public:
    explicit LineDump(JsonForm form = JsonForm::Plain);

    // text: one line of the log without its line end. Every line gives an
    // object on a line of its own: "line", "text", "decoded", "result", then
    // "reason" for a line that was refused or skipped, or "header", "body"
    // (and "ais" for a decoded VDM/VDO message) for a line that was read.
    void Dump(std::string_view text, long lineNumber, JsonWriter& out);

    // An object on a line of its own for each entry of the target table in
    // use, own ship's only once it has been heard.
    void WriteTargets(JsonWriter& out) const;

  private:
    // The members after "text".
    void WriteOutcome(std::string_view text, JsonWriter& out);

    // Large (the AIS target table): kept off the stack.
    std::unique_ptr<SentenceLayer> layer_;
    // The line as the layer takes it, with CR LF; kept to reuse its room.
    std::string line_;
    JsonForm form_;
};

// The word for a result in the "result" member.
const char* ResultWord(DecodeResult result);

}  // namespace tideload::nmeadump
