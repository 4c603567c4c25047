#pragma once

// Runs each line of a log through one sentence layer, as the receive path
// does, and describes what came of it as one JSON object.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "field_json.h"
#include "log_clock.h"
#include "sentence/sentence_layer.h"

namespace tideload::nmeadump {

// What stamps the first and last time a target was heard.
enum class TargetTimes : std::uint8_t {
    // The log's own times, for a file: a line's tag block time, else the
    // latest time the log gave (a tag block's, an RMC's or a ZDA's date and
    // time); not available before the first.
    FromLog,
    // The clock as the lines come in, for a live source.
    WallClock,
};

class LineDump {
  public:
    // wallClock: what stamps the targets under TargetTimes::WallClock;
    // nullptr means the PC's local clock. It must outlive the dump.
    explicit LineDump(JsonForm form = JsonForm::Plain, TargetTimes times = TargetTimes::FromLog,
                      AisClock* wallClock = nullptr);

    // text: one line of the log without its line end. Every line gives an
    // object on a line of its own: "line", "text", "decoded", "result", then
    // "reason" for a line that was refused or skipped, or "header", "body"
    // (and "ais" for a decoded VDM/VDO message) for a line that was read.
    // A line that begins with a tag block has "tags" after "text"; the
    // sentence after the block is read as a line without one.
    void Dump(std::string_view text, long lineNumber, JsonWriter& out);

    // An object on a line of its own for each entry of the target table in
    // use, own ship's only once it has been heard.
    void WriteTargets(JsonWriter& out) const;

  private:
    // The members after "text".
    void WriteOutcome(std::string_view text, JsonWriter& out);

    // Declared before the layer, which may hold it.
    LogClock logClock_;
    // Large (the AIS target table): kept off the stack.
    std::unique_ptr<SentenceLayer> layer_;
    // The line as the layer takes it, with CR LF; kept to reuse its room.
    std::string line_;
    JsonForm form_;
};

// The word for a result in the "result" member.
const char* ResultWord(DecodeResult result);

}  // namespace tideload::nmeadump
