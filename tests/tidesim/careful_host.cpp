#include "careful_host.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string_view>

#include "sim_test_support.h"
#include "support/sentence_text.h"

namespace tideload::sim::testing {
namespace {

using namespace std::chrono_literals;

constexpr int kRepeats = 3;
constexpr int kResendLimit = 10;
constexpr int kAnnouncements = 5;

std::chrono::milliseconds Scaled(std::chrono::milliseconds duration, double scale) {
    return std::chrono::milliseconds(std::llround(static_cast<double>(duration.count()) * scale));
}

std::string Say(const char* format, long long a, long long b = 0) {
    char text[120];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

bool IsFailure(std::int32_t status) {
    return status == -4444 || status == -4445;
}

}  // namespace

CarefulHost::CarefulHost(DeviceModel& model, TimePoint& now, double time_scale,
                         const NoiseConfig& noise)
    : model_(model),
      now_(now),
      limits_(HostLimits::AtScale(time_scale)),
      repeat_after_(Scaled(5s, time_scale)),
      identity_period_(Scaled(3s, time_scale)),
      to_device_(noise, 1),
      to_host_(noise, 2) {}

CarefulHost::Result CarefulHost::Upgrade(const std::vector<std::uint8_t>& kernel,
                                         const std::vector<std::uint8_t>& application,
                                         std::string_view new_firmware) {
    Result result;
    if (!Identify(result.failure)) {
        return result;
    }
    for (const auto& [part, image] : {std::pair{1, &kernel}, std::pair{2, &application}}) {
        const std::string command = DbgItem(107, part);
        const TimePoint limit = now_ + (part == 1 ? limits_.identification : limits_.programming);
        const auto echoed = [part](const std::string& line, std::string& failure) {
            if (line == "[STATIC DATA]") {
                failure = "the device restarted";
                return -1;
            }
            for (const Status& status : StatusItems(line)) {
                if (status.code == 107 && status.value == part) {
                    return 1;
                }
                if (status.code == 104 && IsFailure(status.value)) {
                    failure = Say("DBG 107 answered with %lld", status.value);
                    return -1;
                }
            }
            return 0;
        };
        if (!Ask(command, limit, echoed, result.failure) || !SendPart(*image, result.failure)) {
            result.failure = (part == 1 ? "kernel: " : "application: ") + result.failure;
            return result;
        }
    }
    result.finished = Confirm(new_firmware, result.failure);
    return result;
}

bool CarefulHost::Identify(std::string& failure) {
    const auto block_end = [](const std::string& line, std::string&) {
        return line == "[DEVICE DATA END]" ? 1 : 0;
    };
    return Ask(DeviceInformationRequest(16), now_ + limits_.identification, block_end, failure);
}

template <typename Accept>
bool CarefulHost::Ask(std::string_view command, TimePoint limit, Accept accept,
                      std::string& failure) {
    Send(command);
    TimePoint heard = now_;
    int repeats = 0;
    std::string line;
    while (true) {
        const TimePoint repeat = repeats < kRepeats ? heard + repeat_after_ : TimePoint::max();
        if (!NextLine(std::min(limit, repeat), line)) {
            if (model_.HangUpRequested() || now_ >= limit) {
                failure = model_.HangUpRequested() ? "the device hung up" : "no answer in time";
                return false;
            }
            ++repeats;
            Send(command);
            heard = now_;
            continue;
        }
        if (!StatusItems(line).empty()) {
            heard = now_;
        }
        const int verdict = accept(line, failure);
        if (verdict != 0) {
            return verdict > 0;
        }
    }
}

CarefulHost::Action CarefulHost::ActionFor(Phase phase, std::int32_t status, std::int32_t in_hand,
                                           std::int32_t total) {
    if (IsFailure(status)) {
        return Action::Fail;
    }
    switch (phase) {
        case Phase::Announced:
            if (status == 0 || status == -1) {
                return Action::NextBlock;
            }
            break;
        case Phase::BlockInFlight:
            if (status == in_hand) {
                return in_hand == total ? Action::AllAcknowledged : Action::NextBlock;
            }
            if (status == -8889 && in_hand == total) {
                return Action::SendSum;  // the end block's acknowledgement was lost
            }
            if (status == in_hand - 1 || status == -1) {
                return Action::Resend;
            }
            break;
        case Phase::AllAcknowledged:
        case Phase::ByteSumSent:
            if (status > total) {
                return Action::Fail;
            }
            if (status == -8889) {
                return Action::SendSum;
            }
            if (status == -8888) {
                return phase == Phase::ByteSumSent ? Action::Programmed : Action::Fail;
            }
            return Action::Wait;
        case Phase::Programmed:
            return Action::Wait;
    }
    return status >= 0 || status == -8888 || status == -8889 ? Action::Fail : Action::Wait;
}

bool CarefulHost::SendPart(const std::vector<std::uint8_t>& image, std::string& failure) {
    const auto total = static_cast<std::int32_t>(BlockCount(image));
    for (int i = 0; i < kAnnouncements; ++i) {
        Send(DbgItem(103, total));
    }
    Phase phase = Phase::Announced;
    std::int32_t in_hand = 0;
    int resends = 0;
    int sum_repeats = 0;
    TimePoint last_block = now_;
    TimePoint last_status = now_;
    TimePoint all_acknowledged{};
    while (phase != Phase::Programmed) {
        const bool programming = phase == Phase::AllAcknowledged || phase == Phase::ByteSumSent;
        const TimePoint limit =
            programming ? all_acknowledged + limits_.programming : last_block + limits_.block_wait;
        const bool may_repeat = phase == Phase::ByteSumSent && sum_repeats < kRepeats;
        std::string line;
        if (!NextLine(may_repeat ? std::min(limit, last_status + repeat_after_) : limit, line)) {
            if (model_.HangUpRequested()) {
                failure = "the device hung up";
                return false;
            }
            if (now_ >= limit) {
                failure = programming ? "programming not reported in time"
                                      : Say("no answer to block %lld of %lld", in_hand, total);
                return false;
            }
            ++sum_repeats;
            last_status = now_;
            Send(ByteSumSentence(DataSum(image)));
            continue;
        }
        if (line == "[STATIC DATA]") {
            failure = Say("the device restarted at block %lld of %lld", in_hand, total);
            return false;
        }
        for (const Status& item : StatusItems(line)) {
            if (item.code != 104) {
                continue;
            }
            last_status = now_;
            switch (ActionFor(phase, item.value, in_hand, total)) {
                case Action::Wait:
                    break;
                case Action::NextBlock:
                    ++in_hand;
                    resends = 0;
                    SendBlock(image, in_hand);
                    last_block = now_;
                    phase = Phase::BlockInFlight;
                    break;
                case Action::Resend:
                    if (++resends > kResendLimit) {
                        failure = Say("block %lld asked for %lld times", in_hand, resends);
                        return false;
                    }
                    SendBlock(image, in_hand);
                    last_block = now_;
                    break;
                case Action::AllAcknowledged:
                    all_acknowledged = now_;
                    phase = Phase::AllAcknowledged;
                    break;
                case Action::SendSum:
                    if (phase == Phase::BlockInFlight) {
                        all_acknowledged = now_;
                    }
                    Send(ByteSumSentence(DataSum(image)));
                    phase = Phase::ByteSumSent;
                    break;
                case Action::Programmed:
                    phase = Phase::Programmed;
                    break;
                case Action::Fail:
                    failure = Say("status %lld with block %lld in hand", item.value, in_hand);
                    return false;
            }
        }
    }
    return true;
}

bool CarefulHost::Confirm(std::string_view new_firmware, std::string& failure) {
    const TimePoint limit = now_ + limits_.confirmation;
    std::string firmware;
    bool in_block = false;
    while (now_ < limit) {
        Send(DeviceInformationRequest(16));
        const TimePoint next_request = std::min(limit, now_ + identity_period_);
        std::string line;
        while (NextLine(next_request, line)) {
            if (line == "[STATIC DATA]") {
                in_block = true;
                firmware.clear();
            } else if (in_block && line.rfind("Firmware ", 0) == 0) {
                firmware = line.substr(9);
            } else if (in_block && line == "[DEVICE DATA END]") {
                in_block = false;
                if (firmware == new_firmware) {
                    return true;
                }
                if (!firmware.empty()) {
                    failure = "the device names " + firmware + " after the upgrade";
                    return false;
                }
            }
        }
        if (model_.HangUpRequested()) {
            break;
        }
    }
    failure = "the new version was not confirmed";
    return false;
}

void CarefulHost::Send(std::string_view bytes) {
    if (model_.HangUpRequested()) {
        return;
    }
    ByteQueue passed;
    to_device_.Pass(bytes, passed);
    const std::string_view front = passed.Front();
    model_.Receive(std::span(reinterpret_cast<const std::uint8_t*>(front.data()), front.size()),
                   now_);
}

void CarefulHost::SendBlock(const std::vector<std::uint8_t>& image, std::int32_t number) {
    const auto block = Block(image, static_cast<std::size_t>(number - 1));
    Send(std::string_view(reinterpret_cast<const char*>(block.data()), block.size()));
}

bool CarefulHost::NextLine(TimePoint deadline, std::string& line) {
    while (true) {
        const std::size_t end = received_.find('\n');
        if (end != std::string::npos) {
            line = received_.substr(0, end);
            received_.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            return true;
        }
        if (model_.HangUpRequested() || now_ >= deadline) {
            return false;
        }
        now_ = std::max(now_ + 1ms, std::min(model_.NextDeadline(), deadline));
        model_.Tick(now_);
        ByteQueue& transmit = model_.Transmit();
        to_host_.Pass(transmit.Front(), wire_);
        transmit.Consume(transmit.Size());
        received_ += wire_.Front();
        wire_.Clear();
    }
}

std::vector<CarefulHost::Status> CarefulHost::StatusItems(const std::string& line) {
    std::vector<Status> items;
    const std::size_t star = line.rfind('*');
    if (line.empty() || line[0] != '$' || star == std::string::npos || star + 3 != line.size()) {
        return items;
    }
    const unsigned sum = test::SentenceCheckSum(std::string_view(line).substr(1, star - 1));
    char* parsed_end = nullptr;
    const std::string stated = line.substr(star + 1);
    if (std::strtoul(stated.c_str(), &parsed_end, 16) != sum || *parsed_end != '\0') {
        return items;
    }
    std::vector<std::string> fields;
    std::stringstream body(line.substr(1, star - 1));
    for (std::string field; std::getline(body, field, ',');) {
        fields.push_back(field);
    }
    std::size_t first = 0;
    if (fields.size() >= 3 && fields[0] == "PQXN" && fields[2] == "DBG") {
        first = 3;
    } else if (!fields.empty() && fields[0] == "PDBG") {
        first = 1;
    } else {
        return items;
    }
    for (std::size_t i = first; i + 1 < fields.size(); i += 2) {
        if (fields[i].empty()) {
            continue;
        }
        items.push_back(
            Status{static_cast<std::int32_t>(std::strtol(fields[i].c_str(), nullptr, 10)),
                   static_cast<std::int32_t>(std::strtol(fields[i + 1].c_str(), nullptr, 10))});
    }
    return items;
}

}  // namespace tideload::sim::testing
