#pragma once

#include <string>
#include <vector>

#include "vcl/transfer_guard.h"

namespace tideload {

// A transfer guard for headless runs: it keeps every call in order
// ("Begin", "End"), so a test sees a guard begun twice or never ended.
class RecordingTransferGuard : public TransferGuard {
  public:
    void Begin() override { calls.emplace_back("Begin"); }
    void End() override { calls.emplace_back("End"); }

    std::vector<std::string> calls;
};

}  // namespace tideload
