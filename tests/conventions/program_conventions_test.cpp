// --version and usage errors, alike in every program: scripts, and people
// used to other flashing tools, rely on them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_run.h"
#include "tideload_version.h"

namespace tideload::conventions {
namespace {

struct Program {
    const char* name;
    const char* path;
};

constexpr Program kTidesim{"tidesim", TIDELOAD_TIDESIM};
constexpr Program kSbintool{"sbintool", TIDELOAD_SBINTOOL};
constexpr Program kNmeadump{"nmeadump", TIDELOAD_NMEADUMP};
constexpr Program kTideload{"tideload", TIDELOAD_GUI};
constexpr Program kTideboot{"tideboot", TIDELOAD_GUI_BOOTLOADER};

std::string VersionLine(const Program& program) {
    return std::string(program.name) + " " + kVersion + "\n";
}

TEST(ProgramConventionsTest, VersionAndUsageErrors) {
    struct Case {
        const char* legend;
        Program program;
        std::vector<std::string> arguments;
        Display display;
        int exit;
        std::string out;  // all of standard output
        std::string err;  // part of standard error; empty: nothing there
    };
    // --version runs without any display: the GUI programs must answer it
    // before Qt opens the window system.
    constexpr Display kNone = Display::None;
    constexpr Display kOffscreen = Display::Offscreen;
    const Case cases[] = {
        {"version", kTidesim, {"--version"}, kNone, 0, VersionLine(kTidesim), ""},
        {"version", kSbintool, {"--version"}, kNone, 0, VersionLine(kSbintool), ""},
        {"version", kNmeadump, {"--version"}, kNone, 0, VersionLine(kNmeadump), ""},
        {"version", kTideload, {"--version"}, kNone, 0, VersionLine(kTideload), ""},
        {"version after an option",
         kTideboot,
         {"--time-scale", "2", "--version"},
         kNone,
         0,
         VersionLine(kTideboot),
         ""},
        {"unknown option", kTidesim, {"--no-such-option"}, kNone, 2, "", "no-such-option"},
        {"missing value", kTidesim, {"--baud"}, kNone, 2, "", "--baud"},
        {"bad value found after parsing", kTidesim, {"--letter", "cc"}, kNone, 2, "", "--letter"},
        {"unknown option",
         kSbintool,
         {"check", "a.SBIN", "--no-such-option"},
         kNone,
         2,
         "",
         "no-such-option"},
        {"no command", kSbintool, {}, kNone, 2, "", "subcommand is required"},
        {"value out of range",
         kSbintool,
         {"build", "--synthetic", "9", "--data-per-block", "0", "-o", "x.SBIN"},
         kNone,
         2,
         "",
         "--data-per-block"},
        {"catalogue entry without a version",
         kSbintool,
         {"catalogue", "-o", "x.csv", "App_700.SBIN"},
         kNone,
         2,
         "",
         "expected IMAGE=VERSION"},
        {"unknown option", kNmeadump, {"--no-such-option"}, kNone, 2, "", "no-such-option"},
        {"second log", kNmeadump, {"a.log", "b.log"}, kNone, 2, "", "b.log"},
        {"unknown option", kTideload, {"--no-such-option"}, kOffscreen, 2, "", "no-such-option"},
        {"missing value", kTideload, {"--time-scale"}, kOffscreen, 2, "", "time-scale"},
        {"bad value",
         kTideload,
         {"--time-scale", "0"},
         kOffscreen,
         2,
         "",
         "--time-scale needs a positive number"},
        // One bare argument is the firmware folder; a second one is stray.
        {"stray argument", kTideload, {"firmware", "stray"}, kOffscreen, 2, "", "stray"},
        {"two firmware folders",
         kTideload,
         {"--firmware-dir", "firmware", "other"},
         kOffscreen,
         2,
         "",
         "Both --firmware-dir and 'other' name the firmware folder."},
        {"unknown option", kTideboot, {"--no-such-option"}, kOffscreen, 2, "", "no-such-option"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = RunProgram(c.program.path, c.arguments, c.display);
        const std::string legend = std::string(c.program.name) + ", " + c.legend;
        EXPECT_EQ(run.exit, c.exit) << legend << ": " << run.err;
        EXPECT_EQ(run.out, c.out) << legend;
        if (c.err.empty()) {
            EXPECT_EQ(run.err, "") << legend;
        } else {
            EXPECT_NE(run.err.find(c.err), std::string::npos) << legend << ": " << run.err;
        }
    }
}

}  // namespace
}  // namespace tideload::conventions
