// tideload-cli: the upgrade wizard without a window. It drives the same main
// window model as the GUI, presses its buttons in order, prints what the
// window would show and answers the version page from the command line or
// the terminal. Several ports are upgraded at once by one child per port.

#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_options.h"
#include "cli_platform.h"
#include "parallel_runs.h"
#include "platform/utf8_path.h"
#include "port_listing.h"
#include "record_output.h"
#include "run_result.h"
#include "single_run.h"
#include "tideload_version.h"
#include "vcl/program_arguments.h"
#include "wizard/listed_port_discovery.h"

namespace tideload {
namespace {

volatile std::sig_atomic_t stop_requested = 0;

// CLI::ExistingDirectory asks for the folder by the text's narrow code page,
// which on Windows is not UTF-8 ("Ελένη" is not found).
const CLI::Validator kExistingFolder(
    [](std::string& folder) {
        std::error_code error;
        return std::filesystem::is_directory(PathFromUtf8(folder), error)
                   ? std::string()
                   : "Directory does not exist: " + folder;
    },
    "DIR");

void RequestStop(int) {
    stop_requested = 1;
}

constexpr char kFooter[] =
    "Exit codes:\n"
    "  0  the upgrade finished (and the device reported the new version, unless --no-confirm)\n"
    "  1  failed before the first block went out: the device is unchanged\n"
    "  2  usage error (also: no --yes or --no while standard input is not a terminal)\n"
    "  3  failed or interrupted after the first block went out: the device may hold a\n"
    "     partial image; run the upgrade again (with --bootloader if it no longer starts)\n"
    "  4  finished, but the device did not report the version installed (no answer within\n"
    "     5 minutes, or another version)\n"
    "With several ports the exit code is the worst of the runs.\n"
    "\n"
    "Examples:\n"
    "  tideload-cli --port ttyUSB0 --firmware-dir ~/firmware-2.4.1\n"
    "  tideload-cli --port ttyUSB0 --port ttyUSB1 --yes --json --log logs/ > results.json";

// Ports where a device may answer: every port that can be opened now.
int FreePorts(const Options& options, std::vector<std::string>& ports) {
    std::string error;
    const std::unique_ptr<PortDiscovery> discovery =
        options.auto_ports.empty() ? SystemPortDiscovery()
                                   : std::make_unique<ListedPortDiscovery>(options.auto_ports);
    for (const ListedPort& port : ListPorts(*discovery, error)) {
        if (port.can_open) {
            ports.push_back(port.name);
        }
    }
    if (!error.empty()) {
        std::fprintf(stderr, "tideload-cli: %s\n", error.c_str());
        return ExitUnchanged;
    }
    if (ports.empty()) {
        std::fprintf(stderr, "tideload-cli: no serial port can be opened\n");
        return ExitUnchanged;
    }
    return ExitFinished;
}

int ListPortsCommand() {
    std::string error;
    const std::unique_ptr<PortDiscovery> discovery = SystemPortDiscovery();
    const std::vector<ListedPort> ports = ListPorts(*discovery, error);
    if (!error.empty()) {
        std::fprintf(stderr, "tideload-cli: %s\n", error.c_str());
        return ExitUnchanged;
    }
    PrintPorts(stdout, ports);
    if (ports.empty()) {
        std::fprintf(stderr, "tideload-cli: no serial port found\n");
    }
    return ExitFinished;
}

// Checks that go beyond the form of each option; an empty text when all is well.
std::string UsageProblem(const Options& options) {
    const bool several = options.ports.size() > 1 || options.all;
    if (options.ports.empty() && !options.automatic) {
        return "--port or --auto is required";
    }
    if (!options.yes && !options.no && (several || !InputIsTerminal())) {
        return several ? "several ports need the answer on the command line: use --yes or --no"
                       : "standard input is not a terminal, so the version page cannot be "
                         "asked: use --yes or --no";
    }
    if (options.all && !options.automatic) {
        return "--all goes with --auto";
    }
    if (several && !options.log.empty() && !LogIsFolder(options.log)) {
        return "with several ports --log names a folder (end it with /)";
    }
    if (several && options.trace) {
        return "--trace shows one port's lines: use --log DIR/ with several ports";
    }
    return {};
}

}  // namespace

std::string ProgramAndVersion() {
    return std::string("tideload-cli ") + kVersion;
}

}  // namespace tideload

int main(int argc, char** argv) {
    using namespace tideload;
    Options options;
    bool list_ports = false;
    CLI::App app{
        "tideload-cli: upgrade the firmware of an AIS transponder over a serial port, without a "
        "window"};
    app.set_version_flag("--version", ProgramAndVersion());
    auto* port = app.add_option("--port", options.ports,
                                "serial port: a device name (ttyUSB0, COM5) or a path; repeat it "
                                "to upgrade several transponders at once");
    auto* automatic =
        app.add_flag("--auto", options.automatic, "find the transponder's port automatically");
    app.add_flag("--all", options.all,
                 "with --auto: upgrade on every port that can be opened, in parallel");
    auto* auto_ports =
        app.add_option("--auto-ports", options.auto_ports,
                       "testing aid: search only these ports (comma separated names or paths)")
            ->delimiter(',');
    app.add_flag("--list-ports", list_ports,
                 "list the serial ports: name, friendly name, and whether it can be opened now");
    app.add_flag("--bootloader", options.bootloader, "bootloader edition (the tideboot wizard)");
    auto* yes = app.add_flag("--yes", options.yes, "answer Yes on the version page");
    auto* no = app.add_flag("--no", options.no, "answer No on the version page");
    app.add_option("--firmware-dir", options.firmware_dir,
                   "folder that holds Bin/ (default: the program's folder)")
        ->check(kExistingFolder);
    app.add_option("--time-scale", options.time_scale,
                   "multiplies every timer interval and pause (testing aid)")
        ->check(CLI::PositiveNumber);
    app.add_flag("--trace", options.trace, "show every line received (<) and sent (>)");
    app.add_flag("--no-confirm", options.no_confirm,
                 "after the upgrade, do not wait for the restarted device to report its version");
    app.add_flag("--json", options.json,
                 "print the record of the run as one JSON object on standard output (human text "
                 "goes to standard error)");
    app.add_option("--log", options.log,
                   "write a support log (the record and every line sent and received) to FILE, "
                   "or into the folder DIR/ named after the device");
    app.footer(kFooter);
    yes->excludes(no);
    port->excludes(automatic)->excludes(auto_ports);
    ProgramArguments arguments(argc, argv);
    try {
        app.parse(arguments.Count(), arguments.Values());
    } catch (const CLI::ParseError& error) {
        const int code = app.exit(error);
        return code == 0 ? 0 : ExitUsage;
    }
    if (list_ports) {
        return ListPortsCommand();
    }
    options.automatic = options.automatic || !options.auto_ports.empty();
    if (const std::string problem = UsageProblem(options); !problem.empty()) {
        std::fprintf(stderr, "tideload-cli: %s\nRun with --help for more information.\n",
                     problem.c_str());
        return ExitUsage;
    }
    // Progress goes to standard error unbuffered; results keep their place
    // among it when both go to one file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    InstallStopHandlers(RequestStop);
    try {
        if (options.all) {
            std::vector<std::string> ports;
            if (const int code = FreePorts(options, ports); code != ExitFinished) {
                return code;
            }
            return RunParallel(options, ports, true);
        }
        if (options.ports.size() > 1) {
            return RunParallel(options, options.ports, false);
        }
        return RunOne(options, options.ports.empty() ? std::string() : options.ports.front(),
                      stop_requested);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tideload-cli: %s\n", error.what());
        return ExitUnchanged;
    }
}
