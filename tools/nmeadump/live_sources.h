#pragma once

// The live sources and the broker sink that only some builds have. A build
// without one refuses it with the text of a usage error.

#include <cstdint>
#include <memory>
#include <string>

#include "endpoints.h"
#include "line_source.h"
#include "line_splitter.h"
#include "object_sink.h"

namespace tideload::nmeadump {

// Lines from a TCP feed at `feed`, reconnecting whenever it drops or cannot
// be reached. nullptr with `refusal` set when this build has none.
std::unique_ptr<LineSource> MakeTcpSource(const HostPort& feed, LineReceiver& receiver,
                                          std::string& refusal);

// Lines from the datagrams sent to UDP `port` (0: a free port, told on
// standard error). nullptr with `refusal` set when this build has none.
std::unique_ptr<LineSource> MakeUdpSource(std::uint16_t port, LineReceiver& receiver,
                                          std::string& refusal);

// Each object as one QoS 1 message to the broker and topic of `url`.
// nullptr with `refusal` set when this build has none.
std::unique_ptr<ObjectSink> MakeMqttSink(const MqttUrl& url, std::string& refusal);

}  // namespace tideload::nmeadump
