#pragma once

#include <cstdint>

namespace tideload {

// What the device said after the upgrade, asked for its identity again.
enum class Confirmation {
    Off,           // not asked for (the run did not finish, or confirmation is turned off)
    Waiting,       // asking the restarted device
    Confirmed,     // it reports the version installed
    OtherVersion,  // it reports another version
    NoAnswer       // it did not answer within the limit, or the waiting was ended
};

// How far one run got, for programs that report it (exit codes, the CLI's
// summary); the window's captions are for people.
struct UpgradeOutcome {
    bool firstBlockSent = false;  // the device may hold a partial image from here on
    std::int32_t part = 0;        // part last sent: 1 kernel, 2 application
    std::int32_t block = 0;       // block of that part last sent
    std::int32_t blockTotal = 0;  // blocks of that part
    bool finished = false;        // both parts programmed
    Confirmation confirmation = Confirmation::Off;
    char reportedVersion[80] = {};  // what the restarted device reports
};

}  // namespace tideload
