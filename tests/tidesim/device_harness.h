#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sim_test_support.h"
#include "tidesim/device_model.h"

namespace tideload::sim::testing {

// A device model with a hand-driven clock and a simple host around it.
class Harness {
  public:
    Harness() { config.traffic.interval_ms = 0; }

    DeviceModel& Model() {
        if (!model_) {
            model_ = std::make_unique<DeviceModel>(config, observer, now, 1765767600);
        }
        return *model_;
    }

    void Send(std::string_view bytes) {
        Model().Receive(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), now);
    }
    void SendBytes(std::span<const std::uint8_t> bytes) { Model().Receive(bytes, now); }

    void Advance(std::chrono::milliseconds step) {
        now += step;
        Model().Tick(now);
    }

    void AddFaults(const std::vector<const char*>& faults) {
        for (const char* fault : faults) {
            std::string error;
            EXPECT_TRUE(AddFault(fault, config.faults, error)) << error;
        }
    }

    // The identity block's lines in answer to one device-information request.
    std::vector<std::string> ReadIdentity() {
        Send(DeviceInformationRequest(16));
        return SplitLines(Output());
    }

    std::string Output() {
        ByteQueue& transmit = Model().Transmit();
        std::string bytes(transmit.Front());
        transmit.Consume(transmit.Size());
        return bytes;
    }

    // Values of the DBG item 104 in the device's output so far.
    std::vector<int> Statuses() {
        std::vector<int> values;
        for (const std::string& line : SplitLines(Output())) {
            int value = 0;
            if (std::sscanf(line.c_str(), "$PQXN,C,DBG,104,%d,", &value) == 1) {
                values.push_back(value);
            }
        }
        return values;
    }

    // A simple host: names the part, announces the blocks, sends each block
    // when the one before is acknowledged, again when asked (-1), and the byte
    // sum when asked. Returns every status the device gave.
    std::vector<int> RunPart(int part, const std::vector<std::uint8_t>& image,
                             bool sum_form = false) {
        Send(DbgItem(107, part));
        EXPECT_EQ(Output(), StatusReply(107, part));
        const int total = static_cast<int>(BlockCount(image));
        for (int i = 0; i < 5; ++i) {
            Send(DbgItem(103, total));
        }
        std::vector<int> all = Statuses();
        if (all != std::vector<int>{0}) {
            return all;
        }
        int retries = 0;
        for (int k = 0; k < total && retries < 3;) {
            const auto block = Block(image, static_cast<std::size_t>(k));
            if (sum_form) {
                SendBytes(SumForm(block));
            } else {
                SendBytes(block);
            }
            const std::vector<int> replies = Statuses();
            all.insert(all.end(), replies.begin(), replies.end());
            if (replies.empty()) {
                return all;
            }
            if (replies[0] == -1) {
                ++retries;
            } else if (replies[0] == k + 1) {
                ++k;
            } else {
                return all;
            }
        }
        if (!all.empty() && all.back() == -8889) {
            Send(ByteSumSentence(DataSum(image)));
            const std::vector<int> replies = Statuses();
            all.insert(all.end(), replies.begin(), replies.end());
        }
        return all;
    }

    DeviceConfig config;
    RecordingObserver observer;
    TimePoint now = TimePoint{} + std::chrono::hours(1);

  private:
    std::unique_ptr<DeviceModel> model_;
};

}  // namespace tideload::sim::testing
