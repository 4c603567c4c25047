#pragma once

// The live run's decoding: each line that a source gives is numbered and
// written through LineDump as one object to the sink; the target table goes
// there every so often and, with --targets, at the end.

#include <chrono>
#include <string>

#include "json/json_writer.h"
#include "line_dump.h"
#include "line_source.h"
#include "line_splitter.h"
#include "loop_client.h"
#include "object_sink.h"

namespace tideload::nmeadump {

struct LiveDumpSettings {
    // Write the target table when the run ends.
    bool targetsAtEnd = false;
    // Write it this often while the run lasts; 0: never.
    std::chrono::seconds targetsEvery{0};
    JsonForm form = JsonForm::Plain;
};

class LiveDump : public LineReceiver, public LoopClient {
  public:
    LiveDump(ObjectSink& sink, LiveDumpSettings settings);

    // The source whose Name() the message about a cut line gives (a UDP
    // source knows its port only once bound).
    void SetSource(const LineSource& source) { source_ = &source; }

    void Line(std::string_view text, bool cut) override;

    LiveClock::time_point NextDue() const override { return nextTargets_; }
    void Due(LiveClock::time_point now) override;

    // The run ends: the target table once more when asked for.
    void Finish();

  private:
    void WriteTargets();
    // Hands each line of what the writer holds to the sink.
    void PutWritten();

    ObjectSink& sink_;
    LiveDumpSettings settings_;
    const LineSource* source_ = nullptr;
    LineDump dump_;
    JsonWriter out_;
    long lineNumber_ = 0;
    LiveClock::time_point nextTargets_ = kNever;
};

}  // namespace tideload::nmeadump
