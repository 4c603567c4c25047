#include "single_run.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>

#include "cli_platform.h"
#include "platform/utf8_path.h"
#include "progress_view.h"
#include "record_output.h"
#include "run_result.h"
#include "terminal_platform.h"
#include "terminal_text.h"
#include "timer_loop.h"
#include "wizard/device_text.h"
#include "wizard/form1.h"
#include "wizard/listed_port_discovery.h"

namespace tideload {
namespace {

// One log line on the terminal, without the line end that some log lines
// keep (the fixed request texts are logged as they are sent).
void PrintTraceLine(char direction, std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.remove_suffix(1);
    }
    std::fprintf(stderr, "%c %s\n", direction, TerminalText(line).c_str());
}

bool AskToContinue() {
    std::fprintf(stderr, "Do you want to continue? [y/N] ");
    std::fflush(stderr);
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
        std::fprintf(stderr,
                     "tideload-cli: interrupted before any block was sent; the device is "
                     "unchanged\n");
        return;
    }
    std::fprintf(stderr, "tideload-cli: interrupted at the %s, block %d of %d\n%s\n",
                 outcome.part == 2 ? "application" : "kernel", outcome.block, outcome.blockTotal,
                 kPartialImageAdvice);
}

// The upgrade finished: waits for the restarted device to name its version.
void AwaitConfirmation(TForm1& form, TimerLoop& loop, ProgressView& progress, std::FILE* results,
                       const volatile std::sig_atomic_t& stop_requested) {
    std::fprintf(stderr,
                 "Restart the transponder now (switch it off and on if it does not restart by "
                 "itself); waiting up to %d minutes for it to report its version (Ctrl-C stops "
                 "waiting)...\n",
                 UpgradeEngine::kConfirmTickLimit / 60);
    const auto waiting = [&] {
        return form.Record().outcome.confirmation == Confirmation::Waiting;
    };
    loop.RunUntil([&] { return !waiting(); }, stop_requested);
    progress.Update(form, true);
    progress.Break();
    if (waiting()) {
        form.SpeedButtonFrmUpgFinish.Click();
    }
    const UpgradeOutcome& outcome = form.Record().outcome;
    if (outcome.confirmation == Confirmation::Confirmed) {
        std::fprintf(results, UpgradeEngine::kConfirmedText,
                     TerminalText(DeviceText(outcome.reportedVersion)).c_str());
        std::fputc('\n', results);
    } else if (outcome.confirmation == Confirmation::NoAnswer) {
        std::fprintf(results,
                     "The device did not report its version: %s is installed but not confirmed.\n",
                     TerminalText(DeviceField(form.Record().newVersion)).c_str());
    }
}

std::string PortFolder(const std::string& folder) {
    return Utf8FromPath(std::filesystem::absolute(PathFromUtf8(folder)).lexically_normal());
}

}  // namespace

int RunOne(const Options& options, const std::string& port,
           const volatile std::sig_atomic_t& stop_requested) {
    // With --json, standard output carries the record alone.
    std::FILE* const results = options.json ? stderr : stdout;
    TerminalPlatform platform(stderr, options.time_scale);
    TApplication application(platform);
    std::unique_ptr<PortDiscovery> discovery;
    if (!options.auto_ports.empty()) {
        discovery = std::make_unique<ListedPortDiscovery>(options.auto_ports);
    } else {
        discovery = SystemPortDiscovery();
    }
    TForm1 form(application, options.bootloader ? EditionBootloader : EditionFirmware, *discovery);
    form.Record().program = ProgramAndVersion();
    form.ConfirmNewVersion = options.no_confirm ? 0 : 1;
    if (!options.firmware_dir.empty()) {
        form.ProgramFolder = PortFolder(options.firmware_dir);
        if (!form.ProgramFolder.ends_with('/')) {
            form.ProgramFolder += '/';
        }
    }

    ProgressView progress(stderr, ErrorIsTerminal(), TerminalColumns());
    // A box first shows the progress as it stands behind it: some failures
    // (the device's byte-sum error code) are told on the status line only.
    struct BoxBackdrop {
        ProgressView* progress;
        const TForm1* form;
    } backdrop{&progress, &form};
    platform.SetBeforeOutput(
        [](void* context) {
            const auto* behind = static_cast<BoxBackdrop*>(context);
            behind->progress->Update(*behind->form, true);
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

    std::fprintf(stderr, "%s\n", application.Title().c_str());
    form.SpeedButtonStart.Click();
    if (port.empty()) {
        form.RadioButtonConnectionModeAuto.Click();
    } else if (!form.cbxComPort.UserType(port)) {
        std::fprintf(stderr, "tideload-cli: port name too long: %s\n", port.c_str());
        return ExitUsage;
    }
    form.OpenPort.Click();

    const auto version_page_filled = [&] {
        return form.SpeedButtonFrmVerWantToContinueYes.Visible() && form.Stage == StageVerifyInfo;
    };
    loop.RunUntil([&] { return Failed(form) || version_page_filled(); }, stop_requested);
    if (stop_requested == 0 && version_page_filled()) {
        progress.Break();
        const UpgradeRecord& record = form.Record();
        const std::string serial =
            record.readings.empty() ? std::string() : record.readings.front().serialNumber;
        std::fprintf(results, "Original Firmware Version: %s\n",
                     TerminalText(DeviceField(record.currentVersion)).c_str());
        std::fprintf(results, "New Firmware Version:      %s\n",
                     TerminalText(DeviceField(record.newVersion)).c_str());
        std::fprintf(results, "Serial Number:             %s\n",
                     TerminalText(DeviceText(serial)).c_str());
        std::fflush(results);
        bool go = options.yes;
        if (!options.yes && !options.no) {
            go = AskToContinue();
        } else {
            std::fprintf(stderr, "Do you want to continue? %s\n", go ? "Yes" : "No");
        }
        if (go) {
            form.SpeedButtonFrmVerWantToContinueYes.Click();
        } else {
            form.SpeedButtonFrmVerWantToContinueNo.Click();
            std::fprintf(results, "Answered No: nothing was sent, the device is unchanged.\n");
        }
        loop.RunUntil([&] { return Failed(form) || form.UpgradeFinished != 0; }, stop_requested);
    }
    progress.Update(form, true);
    progress.Break();

    if (form.UpgradeFinished != 0) {
        std::fprintf(results, "%s %s\n", UpgradeEngine::kFinishedText, UpgradeEngine::kRestartText);
        std::fflush(results);
        if (form.ConfirmNewVersion != 0) {
            AwaitConfirmation(form, loop, progress, results, stop_requested);
        }
        form.SpeedButtonFrmUpgFinish.Click();
    } else {
        const UpgradeOutcome& outcome = form.Record().outcome;
        if (stop_requested != 0) {
            form.Record().interrupted = true;
            ExplainInterruption(outcome);
        } else if (outcome.firstBlockSent) {
            std::fprintf(stderr, "%s\n", kPartialImageAdvice);
        } else if (!port.empty() &&
                   form.Record().LastBox().starts_with("Serial port open error!")) {
            ExplainOpenFailure(port);
        }
        if (form.Comm && form.Comm->Connected()) {
            form.Comm->Close();
        }
    }
    WriteRecordOutputs(options, form.Record(), form.Lines());
    return form.Record().Exit();
}

}  // namespace tideload
