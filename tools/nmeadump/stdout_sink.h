#pragma once

#include <cstdio>

#include "object_sink.h"

namespace tideload::nmeadump {

// One object per line on standard output, flushed after every batch so that
// a reader of a pipe sees each line soon after it came in.
class StdoutSink : public ObjectSink {
  public:
    explicit StdoutSink(std::FILE* out = stdout) : out_(out) {}

    void Put(std::string_view object) override;
    bool Flush() override;
    bool Close() override { return Flush(); }

  private:
    std::FILE* out_;
    bool failed_ = false;
    bool told_ = false;
};

}  // namespace tideload::nmeadump
