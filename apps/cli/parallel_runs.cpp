#include "parallel_runs.h"

#include <cstdio>
#include <filesystem>
#include <string_view>

#include "cli_platform.h"
#include "platform/utf8_path.h"
#include "record_output.h"
#include "run_result.h"

namespace tideload {
namespace {

// The options that each child takes over; the port, --json and the log file
// are its own.
std::vector<std::string> ChildCommand(const Options& options, const std::string& port) {
    std::vector<std::string> command{ProgramPath(), "--port", port, "--json",
                                     options.yes ? "--yes" : "--no"};
    if (options.bootloader) {
        command.push_back("--bootloader");
    }
    if (options.no_confirm) {
        command.push_back("--no-confirm");
    }
    if (!options.firmware_dir.empty()) {
        command.push_back("--firmware-dir");
        command.push_back(
            Utf8FromPath(std::filesystem::absolute(PathFromUtf8(options.firmware_dir))));
    }
    if (options.time_scale != 1.0) {
        command.push_back("--time-scale");
        command.push_back(std::to_string(options.time_scale));
    }
    if (!options.log.empty()) {
        // One log per port in the folder, named after the device.
        command.push_back("--log");
        command.push_back(Utf8FromPath(PathFromUtf8(options.log) / ""));
    }
    return command;
}

std::string_view ResultWords(int code) {
    switch (code) {
        case ExitFinished:
            return "finished";
        case ExitUnchanged:
            return "failed, device unchanged";
        case ExitUsage:
            return "not run (usage)";
        case ExitPartial:
            return "failed, may hold a partial image";
        case ExitNotConfirmed:
            return "finished, version not confirmed";
        default:
            return "did not run to its end";
    }
}

// Exit codes from the mildest to the worst outcome for the device.
int Severity(int code) {
    switch (code) {
        case ExitFinished:
            return 0;
        case ExitNotConfirmed:
            return 1;
        case ExitUnchanged:
            return 2;
        case ExitUsage:
            return 3;
        default:
            return 4;
    }
}

struct PortRun {
    std::string port;
    std::string last_box;
    bool device_answered = false;
};

}  // namespace

int RunParallel(const Options& options, const std::vector<std::string>& ports, bool skip_silent) {
    std::vector<PortRun> runs;
    std::vector<std::vector<std::string>> commands;
    for (const std::string& port : ports) {
        runs.push_back({port, {}, false});
        commands.push_back(ChildCommand(options, port));
    }
    std::size_t width = 0;
    for (const PortRun& run : runs) {
        width = std::max(width, run.port.size());
    }
    std::string error;
    const std::vector<ChildResult> results = RunChildren(
        commands,
        [&](std::size_t child, std::string_view line) {
            PortRun& run = runs[child];
            if (line.starts_with("[Error] ") || line.starts_with("[Warning] ") ||
                line.starts_with("[Message] ") || line.starts_with("[Exception] ")) {
                run.last_box = std::string(line.substr(line.find(' ') + 1));
            }
            if (line.starts_with("Do you want to continue?")) {
                run.device_answered = true;
            }
            std::fprintf(stderr, "%-*s | %.*s\n", static_cast<int>(width), run.port.c_str(),
                         static_cast<int>(line.size()), line.data());
        },
        error);
    if (results.empty()) {
        std::fprintf(stderr, "tideload-cli: %s\n", error.c_str());
        return ExitUsage;
    }

    int worst = ExitFinished;
    int counted = 0;
    std::FILE* const table = options.json ? stderr : stdout;
    std::fprintf(table, "\n%-*s  %-4s  %s\n", static_cast<int>(width), "port", "exit", "result");
    for (std::size_t i = 0; i < results.size(); ++i) {
        const int code = results[i].exit_code;
        const bool silent = skip_silent && !runs[i].device_answered;
        std::fprintf(table, "%-*s  %-4d  %s%s%s\n", static_cast<int>(width), runs[i].port.c_str(),
                     code, silent ? "no device answered" : std::string(ResultWords(code)).c_str(),
                     runs[i].last_box.empty() || silent ? "" : ": ",
                     silent ? "" : runs[i].last_box.c_str());
        if (silent) {
            continue;
        }
        ++counted;
        if (Severity(code) > Severity(worst)) {
            worst = code < 0 ? ExitPartial : code;
        }
    }
    if (options.json) {
        std::string joined = "{\"runs\":[";
        for (std::size_t i = 0; i < results.size(); ++i) {
            std::string output = results[i].output;
            while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) {
                output.pop_back();
            }
            joined += (i > 0 ? "," : "") + (output.empty() ? std::string("null") : output);
        }
        joined += "],\"exitCode\":" + std::to_string(counted == 0 ? ExitUnchanged : worst) + "}\n";
        std::fputs(joined.c_str(), stdout);
    }
    if (counted == 0) {
        std::fprintf(stderr, "tideload-cli: no device answered on any port\n");
        return ExitUnchanged;
    }
    return worst;
}

}  // namespace tideload
