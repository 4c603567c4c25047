// tideload-cli: the upgrade wizard without a window. It drives the same main
// window model as the GUI, presses its buttons in order, prints what the
// window would show and answers the version page from the command line or
// the terminal.

#include <CLI/CLI.hpp>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli_platform.h"
#include "progress_view.h"
#include "run_result.h"
#include "terminal_platform.h"
#include "terminal_text.h"
#include "timer_loop.h"
#include "wizard/device_text.h"
#include "wizard/form1.h"
#include "wizard/listed_port_discovery.h"

namespace tideload {
namespace {

volatile std::sig_atomic_t stop_requested = 0;

void RequestStop(int) {
    stop_requested = 1;
}

struct Options {
    std::string port;
    bool automatic = false;
    std::vector<std::string> auto_ports;
    bool bootloader = false;
    bool yes = false;
    bool no = false;
    std::string firmware_dir;
    double time_scale = 1.0;
    bool trace = false;
    bool no_confirm = false;
};

// One log line on the terminal, without the line end that some log lines
// keep (the fixed request texts are logged as they are sent).
void PrintTraceLine(char direction, std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.remove_suffix(1);
    }
    std::printf("%c %s\n", direction, TerminalText(line).c_str());
}

bool AskToContinue() {
    std::printf("Do you want to continue? [y/N] ");
    std::fflush(stdout);
    char answer[16] = {};
    if (std::fgets(answer, sizeof answer, stdin) == nullptr) {
        return false;
    }
    return answer[0] == 'y' || answer[0] == 'Y';
}

bool Failed(const TForm1& form) {
    return form.Stage == StageIdle && form.ConnectionActive == 0;
}

// Where an interrupted run left the device, and what to do about it.
void ExplainInterruption(const UpgradeOutcome& outcome) {
    if (!outcome.firstBlockSent) {
        std::printf(
            "tideload-cli: interrupted before any block was sent; the device is unchanged\n");
        return;
    }
    std::printf("tideload-cli: interrupted at the %s, block %d of %d\n%s\n",
                outcome.part == 2 ? "application" : "kernel", outcome.block, outcome.blockTotal,
                kPartialImageAdvice);
}

// The upgrade finished: waits for the restarted device to name its version.
void AwaitConfirmation(TForm1& form, TimerLoop& loop, ProgressView& progress) {
    std::printf(
        "Restart the transponder now (switch it off and on if it does not restart by itself); "
        "waiting up to %d minutes for it to report its version (Ctrl-C stops waiting)...\n",
        UpgradeEngine::kConfirmTickLimit / 60);
    std::fflush(stdout);
    const auto waiting = [&] {
        return form.Engine().Outcome().confirmation == Confirmation::Waiting;
    };
    loop.RunUntil([&] { return !waiting(); }, stop_requested);
    progress.Update(form);
    progress.Break();
    if (waiting()) {
        form.SpeedButtonFrmUpgFinish.Click();
    }
    const UpgradeOutcome& outcome = form.Engine().Outcome();
    if (outcome.confirmation == Confirmation::Confirmed) {
        std::printf("%s\n", TerminalText(form.lblUpgradeStatus.Caption()).c_str());
    } else if (outcome.confirmation == Confirmation::NoAnswer) {
        std::printf("The device did not report its version: %s is installed but not confirmed.\n",
                    TerminalText(DeviceText(form.NewVersion)).c_str());
    }
}

int Run(const Options& options) {
    const bool interactive = OutputIsTerminal();
    TerminalPlatform platform(stdout, options.time_scale);
    TApplication application(platform);
    std::unique_ptr<PortDiscovery> discovery;
    if (!options.auto_ports.empty()) {
        discovery = std::make_unique<ListedPortDiscovery>(options.auto_ports);
    } else {
        discovery = SystemPortDiscovery();
    }
    TForm1 form(application, options.bootloader ? EditionBootloader : EditionFirmware, *discovery);
    form.ConfirmNewVersion = options.no_confirm ? 0 : 1;
    if (!options.firmware_dir.empty()) {
        form.ProgramFolder =
            std::filesystem::absolute(options.firmware_dir).lexically_normal().string();
        if (!form.ProgramFolder.ends_with('/')) {
            form.ProgramFolder += '/';
        }
    }

    ProgressView progress(stdout, interactive);
    // A box first shows the status line as it stands behind it: some failures
    // (the byte-sum error code) are told there and cleared once the box closes.
    struct BoxBackdrop {
        ProgressView* progress;
        const TForm1* form;
    } backdrop{&progress, &form};
    platform.SetBeforeOutput(
        [](void* context) {
            const auto* behind = static_cast<BoxBackdrop*>(context);
            behind->progress->Update(*behind->form);
            behind->progress->Break();
        },
        &backdrop);
    if (options.trace) {
        form.MemoRX.OnLineAdded = [&progress](TMemo&, const std::string& line) {
            progress.Break();
            PrintTraceLine('<', line);
        };
        form.MemoTX.OnLineAdded = [&progress](TMemo&, const std::string& line) {
            progress.Break();
            PrintTraceLine('>', line);
        };
    }

    TimerLoop loop(options.time_scale);
    loop.Add(form.Timer1);
    loop.Add(form.TimerUpgrade);
    loop.Add(form.TimerConnection);
    loop.OnException = [&application](const std::exception& error) {
        application.HandleException(error);
    };
    const std::unique_ptr<PortChangeWatch> port_changes = WatchPortChanges();
    // A device change counts at the next Timer1 tick, so looking for one ten
    // times a tick is enough; the loop steps once per received block, and a
    // look each time would add a system call to every block.
    const auto monitor_interval = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double, std::milli>(form.Timer1.Interval() * options.time_scale /
                                                  10.0));
    auto next_monitor_look = std::chrono::steady_clock::now();
    loop.OnStep = [&] {
        const auto now = std::chrono::steady_clock::now();
        if (port_changes && now >= next_monitor_look) {
            next_monitor_look = now + monitor_interval;
            if (port_changes->TakeChanges()) {
                form.PortsChanged();
            }
        }
        progress.Update(form);
    };

    std::printf("%s\n", application.Title().c_str());
    form.SpeedButtonStart.Click();
    if (options.automatic) {
        form.RadioButtonConnectionModeAuto.Click();
    } else if (!form.cbxComPort.UserType(options.port)) {
        std::fprintf(stderr, "tideload-cli: port name too long: %s\n", options.port.c_str());
        return ExitUsage;
    }
    form.OpenPort.Click();

    const auto version_page_filled = [&] {
        return form.SpeedButtonFrmVerWantToContinueYes.Visible() && form.Stage == StageVerifyInfo;
    };
    loop.RunUntil([&] { return Failed(form) || version_page_filled(); }, stop_requested);
    if (stop_requested == 0 && version_page_filled()) {
        progress.Break();
        std::printf("Original Firmware Version: %s\n",
                    TerminalText(DeviceText(form.CurrentVersion)).c_str());
        std::printf("New Firmware Version:      %s\n",
                    TerminalText(DeviceText(form.NewVersion)).c_str());
        std::printf("Serial Number:             %s\n",
                    TerminalText(DeviceText(form.Engine().Reading(0).serialNumber)).c_str());
        bool go = options.yes;
        if (!options.yes && !options.no) {
            go = AskToContinue();
        } else {
            std::printf("Do you want to continue? %s\n", go ? "Yes" : "No");
        }
        if (go) {
            form.SpeedButtonFrmVerWantToContinueYes.Click();
        } else {
            form.SpeedButtonFrmVerWantToContinueNo.Click();
        }
        loop.RunUntil([&] { return Failed(form) || form.UpgradeFinished != 0; }, stop_requested);
    }
    progress.Update(form);
    progress.Break();

    if (form.UpgradeFinished != 0) {
        std::printf("%s %s\n", form.StaticTextFrmUpgMessage1.Caption().c_str(),
                    form.StaticTextFrmUpgMessage2.Caption().c_str());
        if (form.ConfirmNewVersion != 0) {
            AwaitConfirmation(form, loop, progress);
        }
        form.SpeedButtonFrmUpgFinish.Click();
        return ExitCodeOf(form.Engine().Outcome());
    }
    const UpgradeOutcome& outcome = form.Engine().Outcome();
    if (stop_requested != 0) {
        ExplainInterruption(outcome);
    } else if (outcome.firstBlockSent) {
        std::printf("%s\n", kPartialImageAdvice);
    } else if (!options.automatic &&
               platform.LastBoxText().starts_with("Serial port open error!")) {
        ExplainOpenFailure(options.port);
    }
    if (form.Comm && form.Comm->Connected()) {
        form.Comm->Close();
    }
    return ExitCodeOf(outcome);
}

}  // namespace
}  // namespace tideload

int main(int argc, char** argv) {
    using tideload::Options;
    Options options;
    CLI::App app{
        "tideload-cli: upgrade the firmware of an AIS transponder over a serial port, without a "
        "window"};
    auto* port = app.add_option("--port", options.port,
                                "serial port: a device name (ttyUSB0, COM5) or a path");
    auto* automatic =
        app.add_flag("--auto", options.automatic, "find the transponder's port automatically");
    auto* auto_ports =
        app.add_option("--auto-ports", options.auto_ports,
                       "testing aid: search only these ports (comma separated names or paths)")
            ->delimiter(',');
    app.add_flag("--bootloader", options.bootloader, "bootloader edition (the tideboot wizard)");
    auto* yes = app.add_flag("--yes", options.yes, "answer Yes on the version page");
    auto* no = app.add_flag("--no", options.no, "answer No on the version page");
    app.add_option("--firmware-dir", options.firmware_dir,
                   "folder that holds Bin/ (default: the program's folder)")
        ->check(CLI::ExistingDirectory);
    app.add_option("--time-scale", options.time_scale,
                   "multiplies every timer interval and pause (testing aid)")
        ->check(CLI::PositiveNumber);
    app.add_flag("--trace", options.trace, "show every line received (<) and sent (>)");
    app.add_flag("--no-confirm", options.no_confirm,
                 "after the upgrade, do not wait for the restarted device to report its version");
    app.footer(
        "Exit codes:\n"
        "  0  the upgrade finished (and the device reported the new version, unless --no-confirm)\n"
        "  1  failed before the first block went out: the device is unchanged\n"
        "  2  usage error\n"
        "  3  failed or interrupted after the first block went out: the device may hold a\n"
        "     partial image; run the upgrade again (with --bootloader if it no longer starts)\n"
        "  4  finished, but the device did not report the version installed (no answer within\n"
        "     5 minutes, or another version)");
    yes->excludes(no);
    port->excludes(automatic)->excludes(auto_ports);
    try {
        app.parse(argc, argv);
        if (options.port.empty() && !options.automatic && options.auto_ports.empty()) {
            throw CLI::RequiredError("--port or --auto");
        }
    } catch (const CLI::ParseError& error) {
        const int code = app.exit(error);
        return code == 0 ? 0 : tideload::ExitUsage;
    }
    options.automatic = options.automatic || !options.auto_ports.empty();

    tideload::InstallStopHandlers(tideload::RequestStop);
    try {
        return tideload::Run(options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tideload-cli: %s\n", error.what());
        return tideload::ExitUnchanged;
    }
}
