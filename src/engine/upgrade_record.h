#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/device_info.h"
#include "engine/upgrade_outcome.h"

namespace tideload {

// What a program may conclude about the device after a run: the exit code of
// tideload-cli and the "result" of its record.
enum ExitCode : int {
    ExitFinished = 0,      // both parts programmed (and the new version confirmed, if asked)
    ExitUnchanged = 1,     // failed before the first block went out: the device is as it was
    ExitUsage = 2,         // bad options
    ExitPartial = 3,       // failed or stopped after the first block: it may hold part of an image
    ExitNotConfirmed = 4,  // finished, but the device did not report the version installed
};

ExitCode ExitCodeOf(const UpgradeOutcome& outcome);

// One firmware image of the run as it was read and checked.
struct ImageFacts {
    std::string file;  // the catalogue's name, e.g. "Bin\App_700.SBIN"
    std::int32_t size = 0;
    std::uint32_t byteSum = 0;
    std::int32_t blocks = 0;
};

// A status item of the device's DBG sentence: 104 is the transfer status
// (acknowledged block, -8888 programmed, -8889 byte sum wanted ...), 107 the
// part the device asks for.
struct StatusEvent {
    std::int64_t milliseconds = 0;  // since the run began
    std::int32_t item = 0;
    std::int32_t value = 0;
};

// A message box as the user saw it.
struct BoxEvent {
    std::int64_t milliseconds = 0;
    std::string caption;
    std::string text;
};

// The system call that failed on the port, and the system's word for it.
struct PortFailure {
    std::string call;
    std::string path;
    int code = 0;
    std::string text;
};

// The typed account of one run, filled by the engine (device, images,
// transfer) and by the window (edition, port, boxes, answer) as it goes.
// Programs read this; the window's captions are for people.
struct UpgradeRecord {
    using Clock = std::chrono::steady_clock;

    // Kept from run to run: the program and its version ("tideload-cli
    // 0.1.0"), and the edition ("firmware" or "bootloader").
    std::string program;
    std::string edition;
    std::string port;
    std::string portFriendlyName;
    std::chrono::system_clock::time_point startedAt{};
    Clock::time_point started{};

    // The identity readings taken before the version page (the last one is
    // the one the run went on with), and the reading of the restarted device.
    std::vector<DeviceRecord> readings;
    std::string currentVersion;
    std::string newVersion;

    // "yes", "no", or empty when the version page was never answered.
    std::string answer;
    ImageFacts images[2];  // kernel, application
    UpgradeOutcome outcome;

    std::vector<StatusEvent> statuses;
    std::size_t statusesLeftOut = 0;
    std::vector<BoxEvent> boxes;
    // The upgrade's status line as the engine last set it: some of the
    // device's failures (the byte-sum error code) are told there only.
    std::string statusLine;
    PortFailure portFailure;
    bool interrupted = false;

    // Status items kept per run; a device that chatters beyond them is
    // counted, not stored.
    static constexpr std::size_t kStatusLimit = 4096;

    // Clears everything for a new run and starts its clock.
    void Begin();
    std::int64_t MillisecondsSinceStart() const;
    void AddStatus(std::int32_t item, std::int32_t value);
    void AddBox(std::string_view caption, std::string_view text);

    ExitCode Exit() const { return ExitCodeOf(outcome); }
    // One word for scripts: "finished", "not-confirmed", "declined",
    // "failed", "failed-partial", "interrupted".
    std::string_view Result() const;
    // The text of the last box, or empty.
    std::string_view LastBox() const;
};

// The confirmation as a word for the record's readers.
std::string_view ConfirmationName(Confirmation confirmation);

}  // namespace tideload
