// How close the upgrade's block transfer comes to what the line allows.
// Runs the real programs: sbintool makes a firmware package, tidesim plays
// the device on a pseudo-terminal and tideload-cli upgrades it. The device's
// log lines are stamped as they arrive; the block transfer of a part runs
// from the device's "announcement(s)" line (it then answers status 0 and
// the host sends block 1) to its "image of part ... complete" line (the end
// block has arrived).
//
//   transfer_efficiency paced     tidesim --baud 115200: transfer time over
//                                 the wire limit, (blocks x (263 + ack) +
//                                 the device's other lines meanwhile) x 10
//                                 / 115200 s; target at most 1.02
//   transfer_efficiency unpaced   no pacing, acknowledgements at once:
//                                 blocks per second; target at least 5,000
//   transfer_efficiency           both
//
// The device's background traffic stays on (the wizard starts the
// application part on a line from the device); the paced figure counts its
// lines from the wizard's trace and adds them to the wire limit, so the
// ratio is the protocol's and the host's, not the line's share of position
// reports.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace tideload::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBlockBytes = 263;
constexpr int kDataPerBlock = 256;
constexpr double kBaud = 115200.0;
constexpr double kRatioTarget = 1.02;
constexpr double kRateTarget = 5000.0;

// A child process whose standard output and error come through one pipe.
struct Child {
    pid_t pid = -1;
    int out = -1;
};

Child Spawn(const std::string& program, std::vector<std::string> arguments) {
    Child child;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return child;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    if (posix_spawn(&child.pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
        child.pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    child.out = fds[0];
    return child;
}

// Waits for the child; its output is read and dropped. Gives the exit code
// or -1.
int Finish(Child& child) {
    char buffer[4096];
    while (child.out >= 0 && ::read(child.out, buffer, sizeof buffer) > 0) {
    }
    if (child.out >= 0) {
        ::close(child.out);
        child.out = -1;
    }
    int status = 0;
    if (child.pid <= 0 || ::waitpid(child.pid, &status, 0) != child.pid) {
        return -1;
    }
    child.pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool Run(const std::string& program, const std::vector<std::string>& arguments) {
    Child child = Spawn(program, arguments);
    return Finish(child) == 0;
}

// One line of the device's log with the time it arrived.
struct StampedLine {
    Clock::time_point at;
    std::string text;
};

// Bytes of the device's status sentence acknowledging block k:
// $PQXN,C,DBG,104,k,,,,,,*hh CR LF.
int AckBytes(int block) {
    return 27 + static_cast<int>(std::to_string(block).size());
}

struct Part {
    int number = 0;
    int blocks = 0;
    double seconds = 0.0;
    long other_bytes = 0;  // the device's lines besides the acknowledgements
};

struct Measurement {
    bool ok = false;
    std::vector<Part> parts;
};

// Bytes of the lines the device sent, other than block acknowledgements,
// while the wizard sent each part's blocks, from its trace: between
// "> Tx BlkCnt = 1" and the part's last "> Tx BlkCnt = n". One entry a part.
std::vector<long> OtherLineBytes(const std::string& trace) {
    std::vector<long> parts;
    long counted = 0;
    long since_last_block = 0;
    bool in_part = false;
    std::size_t start = 0;
    while (start < trace.size()) {
        std::size_t end = trace.find('\n', start);
        if (end == std::string::npos) {
            end = trace.size();
        }
        const std::string_view line(trace.data() + start, end - start);
        start = end + 1;
        if (line == "> Tx BlkCnt = 1") {
            if (in_part) {
                parts.push_back(counted - since_last_block);
            }
            in_part = true;
            counted = 0;
            since_last_block = 0;
        } else if (line.starts_with("> Tx BlkCnt = ")) {
            since_last_block = 0;
        } else if (in_part && line.starts_with("< ") &&
                   line.find("DBG,104,") == std::string_view::npos) {
            // The line without "< " and with its CR LF: as long as the trace line.
            const long bytes = static_cast<long>(line.size());
            counted += bytes;
            since_last_block += bytes;
        }
    }
    if (in_part) {
        parts.push_back(counted - since_last_block);
    }
    return parts;
}

// Runs one upgrade of two images of `data_blocks` data blocks each and takes
// the transfer time of each part from the device's log.
Measurement Measure(const std::filesystem::path& folder, int data_blocks,
                    const std::vector<std::string>& device_options, bool trace) {
    Measurement result;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "Bin");
    const std::string bytes = std::to_string(data_blocks * kDataPerBlock);
    for (const char* image : {"App_700", "App_702"}) {
        if (!Run(TIDELOAD_SBINTOOL, {"build", "--synthetic", bytes, "--seed", image + 4, "-o",
                                     (folder / "Bin" / (std::string(image) + ".SBIN")).string()})) {
            std::fprintf(stderr, "transfer_efficiency: sbintool build %s failed\n", image);
            return result;
        }
    }
    if (!Run(TIDELOAD_SBINTOOL, {"catalogue", "-o", (folder / "Bin" / "Firmware.csv").string(),
                                 "Bin\\App_700.SBIN=K1.0", "Bin\\App_702.SBIN=V1.0"})) {
        std::fprintf(stderr, "transfer_efficiency: sbintool catalogue failed\n");
        return result;
    }

    const std::string link = (folder / "port").string();
    // After the upgrade the device names the version the catalogue installed.
    std::vector<std::string> device = {"--link", link, "--exit-after-upgrade", "--new-firmware",
                                       "V1.0"};
    device.insert(device.end(), device_options.begin(), device_options.end());
    Child sim = Spawn(TIDELOAD_TIDESIM, device);
    std::vector<StampedLine> log;
    std::string partial;
    Child cli;
    bool cli_started = false;
    std::string cli_output;
    const auto deadline = Clock::now() + std::chrono::minutes(5);
    while (sim.out >= 0 && Clock::now() < deadline) {
        pollfd ready[2] = {{sim.out, POLLIN, 0}, {cli.out, POLLIN, 0}};
        if (::poll(ready, cli.out >= 0 ? 2 : 1, 100) < 0) {
            break;
        }
        if (cli.out >= 0 && ready[1].revents != 0) {
            char said[4096];
            const ssize_t got = ::read(cli.out, said, sizeof said);
            if (got > 0) {
                cli_output.append(said, static_cast<std::size_t>(got));
            } else {
                // The wizard has ended; the device's lines of the transfer
                // were read as they came.
                ::close(cli.out);
                cli.out = -1;
                break;
            }
        }
        if (ready[0].revents == 0) {
            continue;
        }
        const auto now = Clock::now();
        char buffer[4096];
        const ssize_t count = ::read(sim.out, buffer, sizeof buffer);
        if (count <= 0) {
            ::close(sim.out);
            sim.out = -1;
            break;
        }
        partial.append(buffer, static_cast<std::size_t>(count));
        for (std::size_t end = partial.find('\n'); end != std::string::npos;
             end = partial.find('\n')) {
            log.push_back({now, partial.substr(0, end)});
            partial.erase(0, end + 1);
        }
        if (!cli_started && std::filesystem::exists(link)) {
            cli_started = true;
            std::vector<std::string> wizard = {
                "--port", link, "--firmware-dir", folder.string(), "--yes", "--time-scale", "0.05"};
            if (trace) {
                wizard.push_back("--trace");
            }
            cli = Spawn(TIDELOAD_CLI, wizard);
        }
    }
    const int cli_code = cli_started ? Finish(cli) : -1;
    if (sim.pid > 0) {
        ::kill(sim.pid, SIGTERM);
    }
    Finish(sim);
    if (cli_code != 0) {
        std::fprintf(stderr,
                     "transfer_efficiency: the upgrade did not finish (tideload-cli exit %d)\n",
                     cli_code);
        return result;
    }

    Clock::time_point start{};
    for (const StampedLine& line : log) {
        if (line.text.find("announcement(s) of") != std::string::npos) {
            start = line.at;
        }
        int part = 0;
        int blocks = 0;
        const std::size_t at = line.text.find("rx: image of part ");
        if (at != std::string::npos &&
            std::sscanf(line.text.c_str() + at, "rx: image of part %d complete, %d blocks", &part,
                        &blocks) == 2) {
            result.parts.push_back(
                {part, blocks, std::chrono::duration<double>(line.at - start).count()});
        }
    }
    const std::vector<long> other = OtherLineBytes(cli_output);
    for (std::size_t i = 0; i < result.parts.size() && i < other.size(); ++i) {
        result.parts[i].other_bytes = other[i];
    }
    result.ok = result.parts.size() == 2;
    if (!result.ok) {
        std::fprintf(stderr, "transfer_efficiency: the device's log names %zu complete parts\n",
                     result.parts.size());
    }
    return result;
}

bool Paced(const std::filesystem::path& folder) {
    const int data_blocks = 240;
    std::printf("paced: tidesim --baud 115200, two parts of %d blocks\n", data_blocks + 1);
    const Measurement measured = Measure(folder, data_blocks, {"--baud", "115200"}, true);
    if (!measured.ok) {
        return false;
    }
    bool met = true;
    for (const Part& part : measured.parts) {
        long wire_bytes = part.other_bytes;
        for (int block = 0; block < part.blocks; ++block) {
            wire_bytes += kBlockBytes + AckBytes(block);
        }
        const double limit = static_cast<double>(wire_bytes) * 10.0 / kBaud;
        const double ratio = part.seconds / limit;
        met = met && ratio <= kRatioTarget;
        std::printf(
            "  part %d: %d blocks in %.3f s, wire limit %.3f s (%ld bytes, %ld of them other "
            "lines), "
            "ratio %.4f (target <= %.2f)\n",
            part.number, part.blocks, part.seconds, limit, wire_bytes, part.other_bytes, ratio,
            kRatioTarget);
    }
    std::printf("  %s\n", met ? "target met" : "TARGET MISSED");
    return true;
}

bool Unpaced(const std::filesystem::path& folder) {
    const int data_blocks = 8000;
    std::printf("unpaced: tidesim without pacing, two parts of %d blocks\n", data_blocks + 1);
    const Measurement measured = Measure(folder, data_blocks, {}, false);
    if (!measured.ok) {
        return false;
    }
    bool met = true;
    for (const Part& part : measured.parts) {
        const double rate = part.blocks / part.seconds;
        met = met && rate >= kRateTarget;
        std::printf("  part %d: %d blocks in %.3f s, %.0f blocks/s (target >= %.0f)\n", part.number,
                    part.blocks, part.seconds, rate, kRateTarget);
    }
    std::printf("  %s\n", met ? "target met" : "TARGET MISSED");
    return true;
}

}  // namespace
}  // namespace tideload::bench

int main(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "both";
    if (argc > 2 || (mode != "both" && mode != "paced" && mode != "unpaced")) {
        std::fprintf(stderr, "usage: transfer_efficiency [paced|unpaced|both]\n");
        return 2;
    }
    std::string pattern =
        (std::filesystem::temp_directory_path() / "transfer-efficiency.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "transfer_efficiency: mkdtemp %s: %s\n", pattern.c_str(),
                     std::strerror(errno));
        return 1;
    }
    const std::filesystem::path folder = pattern;
    bool ok = true;
    if (mode != "unpaced") {
        ok = tideload::bench::Paced(folder / "paced") && ok;
    }
    if (mode != "paced") {
        ok = tideload::bench::Unpaced(folder / "unpaced") && ok;
    }
    std::filesystem::remove_all(folder);
    return ok ? 0 : 1;
}
