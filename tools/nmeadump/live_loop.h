#pragma once

// The live run: the source's lines go through the dump to the sink until
// SIGINT or SIGTERM (Ctrl-C or closing the console on Windows) asks the run
// to end, or the source fails. Then reading stops, the target table is
// written when asked for and the sink is given its time to deliver.

#include "line_source.h"
#include "live_dump.h"
#include "object_sink.h"

namespace tideload::nmeadump {

struct LiveParts {
    LineSource& source;
    LiveDump& dump;
    ObjectSink& sink;
};

// The exit code: 0 after a requested end with everything delivered, 1 when
// the source could not start or failed, or output was lost.
int RunLive(const LiveParts& parts);

}  // namespace tideload::nmeadump
