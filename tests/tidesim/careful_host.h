#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tidesim/byte_queue.h"
#include "tidesim/chaos.h"
#include "tidesim/device_model.h"
#include "tidesim/line_noise.h"

namespace tideload::sim::testing {

// A host that upgrades the device model as the upgrader does, on a clock the
// test drives and through a noisy line: it identifies the device, sends each
// part (a block again when asked, never on silence), repeats the byte sum,
// the part and the identity request after a few seconds without an answer,
// keeps the upgrader's limits, and confirms the new version. It gives up, as
// the upgrader does, on any failure, restart, wrong count or early -8888.
class CarefulHost {
  public:
    struct Result {
        bool finished = false;
        std::string failure;  // why not, when not finished
    };

    CarefulHost(DeviceModel& model, TimePoint& now, double time_scale, const NoiseConfig& noise);

    Result Upgrade(const std::vector<std::uint8_t>& kernel,
                   const std::vector<std::uint8_t>& application, std::string_view new_firmware);

  private:
    enum class Phase { Announced, BlockInFlight, AllAcknowledged, ByteSumSent, Programmed };
    enum class Action { Wait, NextBlock, Resend, AllAcknowledged, SendSum, Programmed, Fail };
    struct Status {
        std::int32_t code;
        std::int32_t value;
    };

    // The upgrader's answer to one status of the device.
    static Action ActionFor(Phase phase, std::int32_t status, std::int32_t in_hand,
                            std::int32_t total);

    bool Identify(std::string& failure);
    // Sends a command and waits for lines until accept says the answer came
    // (true) or gave up (false, with failure set); repeats the command after
    // a silence, at most kRepeats times, until limit.
    template <typename Accept>
    bool Ask(std::string_view command, TimePoint limit, Accept accept, std::string& failure);
    bool NamePart(int part, std::string& failure);
    bool SendPart(const std::vector<std::uint8_t>& image, std::string& failure);
    bool Confirm(std::string_view new_firmware, std::string& failure);

    void Send(std::string_view bytes);
    void SendBlock(const std::vector<std::uint8_t>& image, std::int32_t number);
    // The next whole line from the device by deadline; false when none came
    // (or the device hung up).
    bool NextLine(TimePoint deadline, std::string& line);
    // The DBG items of a line with a valid check sum, read independently of
    // the device's own text layer.
    static std::vector<Status> StatusItems(const std::string& line);

    DeviceModel& model_;
    TimePoint& now_;
    HostLimits limits_;
    std::chrono::milliseconds repeat_after_;
    std::chrono::milliseconds identity_period_;
    LineNoise to_device_;
    LineNoise to_host_;
    ByteQueue wire_;
    std::string received_;
};

}  // namespace tideload::sim::testing
