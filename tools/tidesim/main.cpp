// tidesim: a simulated AIS transponder on a pseudo-terminal, the device side
// of a firmware upgrade. Prints the port's path and answers the host until
// SIGINT or SIGTERM (or the end of the upgrade with --exit-after-upgrade).

#include <signal.h>
#include <sys/signalfd.h>
#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "command_line/command_line.h"
#include "tidesim/atomic_file.h"
#include "tidesim/chaos.h"
#include "tidesim/device_model.h"
#include "tidesim/image_saver.h"
#include "tidesim/pty_link.h"
#include "tidesim/record_json.h"
#include "tidesim/sim_loop.h"
#include "tidesim/unique_fd.h"

namespace tideload::sim {
namespace {

// Receives the device model's log lines and received images. Logs go to standard error with local
// wall-clock time to the millisecond, and images are saved into save_dir_ when one was given.
class StderrObserver : public DeviceObserver {
  public:
    StderrObserver(bool quiet, std::string save_dir)
        : quiet_(quiet), save_dir_(std::move(save_dir)) {}

    void Log(std::string_view line) override {
        if (quiet_) {
            return;
        }
        const auto now = std::chrono::system_clock::now();
        const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
        // Milliseconds within the current second, taken from the same now as seconds so the two
        // agree. For example, 12:00:05.250 prints as 12:00:05.250.
        const long millis = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
            1000);
        std::tm time{};
        // localtime_r fills the caller's struct instead of a shared static one.
        localtime_r(&seconds, &time);
        // %.* prints exactly line.size() bytes, since a string_view need not end in a NUL.
        std::fprintf(stderr, "tidesim %02d:%02d:%02d.%03ld %.*s\n", time.tm_hour, time.tm_min,
                     time.tm_sec, millis, static_cast<int>(line.size()), line.data());
    }

    void ImageReceived(int part, std::span<const std::uint8_t> image) override {
        // An empty save_dir_ means --save-dir was not given, and the image is not kept.
        if (save_dir_.empty()) {
            return;
        }
        std::string error;
        if (SaveImage(save_dir_, part, image, error)) {
            Log("saved " + save_dir_ + "/" + ImageFileName(part) + " (" +
                std::to_string(image.size()) + " bytes)");
        } else {
            // Said even when quiet: a test comparing images must learn why one is missing.
            std::fprintf(stderr, "tidesim: %s\n", error.c_str());
        }
    }

  private:
    bool quiet_;
    std::string save_dir_;
};

// For failures at run time, which give exit code 1.
int Fail(const std::string& message) {
    std::fprintf(stderr, "tidesim: %s\n", message.c_str());
    return 1;
}

// For usage problems: whatever RefuseUsage returns becomes Main's exit code.
int Refuse(const std::string& message) {
    return tools::RefuseUsage("tidesim", message);
}

// How a run ended, as the record names it.
std::string_view EndName(SimLoop::End end) {
    struct Name {
        SimLoop::End end;
        std::string_view name;
    };
    // Any End not listed here is named "unknown".
    static constexpr Name kNames[] = {
        {SimLoop::End::Stopped, "stopped"},
        {SimLoop::End::HungUp, "hung-up"},
        {SimLoop::End::UpgradeComplete, "upgrade-complete"},
        {SimLoop::End::UpgradeUnconfirmed, "upgrade-unconfirmed"},
        {SimLoop::End::LinkError, "link-error"},
    };
    for (const Name& name : kNames) {
        if (name.end == end) {
            return name.name;
        }
    }
    return "unknown";
}

}  // namespace

// Parses the options into DeviceConfig and LoopOptions and checks them all before any port is
// made. It then blocks the stop signals, opens the pseudo-terminal, runs SimLoop until it ends,
// and writes the record if one was asked for.
int Main(int argc, char** argv) {
    DeviceConfig config;
    LoopOptions loop;
    std::string link_path;
    std::string save_dir;
    std::vector<std::string> faults;
    std::vector<std::string> device_data;
    std::string letter = "C";
    bool short_dbg = false;
    bool quiet = false;
    int latency_ms = 0;
    // These millisecond integers start from the struct defaults, so capture_default_str shows them
    // in the help. They are turned back into durations after parsing.
    int linger_ms = static_cast<int>(loop.linger.count());
    int restart_ms = static_cast<int>(config.restart_time.count());
    int confirm_ms = static_cast<int>(loop.confirm_wait.count());
    ChaosSettings chaos;
    std::string record_path;

    CLI::App app{
        "tidesim: a simulated Class A AIS transponder on a pseudo-terminal.\n"
        "Prints the path of the port to open and answers the upgrade protocol on it:\n"
        "identity block, DBG status items, block acknowledgements, byte-sum check,\n"
        "and background GPS/AIS traffic once a second."};
    app.footer(std::string(FaultHelp()) + "\n" + ChaosHelp() +
               "\n"
               "Exit codes:\n"
               "  0  stopped by SIGINT or SIGTERM, or ended by itself (--exit-after-upgrade,\n"
               "     --fault hangup)\n"
               "  1  the port could not be made or failed, or the record could not be written\n"
               "  2  usage error");
    tools::PrepareCommandLine(app, "tidesim");
    app.add_option("--link", link_path, "Also make a symbolic link PATH to the port");
    app.add_option("--firmware", config.identity.firmware, "Text of the Firmware line")
        ->capture_default_str();
    app.add_option("--serial", config.identity.serial, "Serial number, S/N:(...)")
        ->capture_default_str();
    app.add_option("--alt-serial", config.identity.alt_serial,
                   "Serial number of every second reading with --fault second-serial")
        ->capture_default_str();
    // CLI::Range refuses out-of-range digits at parse time. CheckIdentity tests the range again
    // later, which also covers a digit set by the chaos draw.
    app.add_option("--class-digit", config.identity.class_digit,
                   "Digit of [ClassA]=; 1 makes the device expect 264-byte blocks")
        ->capture_default_str()
        ->check(CLI::Range(0, 9));
    app.add_option("--language", config.identity.language, "[MKD]Language= digits a,b,c,d")
        ->capture_default_str();
    app.add_option("--kernel-bootloader", config.identity.kernel_bootloader,
                   "KERNEL BOOTLOADER VERSION= text")
        ->capture_default_str();
    app.add_option("--display-bootloader", config.identity.display_bootloader,
                   "DISPLAY BOOTLOADER VERSION= text")
        ->capture_default_str();
    app.add_option("--new-firmware", config.identity.new_firmware,
                   "Text of the Firmware line after the restart that follows the upgrade")
        ->capture_default_str();
    app.add_option("--new-kernel-bootloader", config.identity.new_kernel_bootloader,
                   "KERNEL BOOTLOADER VERSION= text after the restart that follows the upgrade")
        ->capture_default_str();
    app.add_option("--new-display-bootloader", config.identity.new_display_bootloader,
                   "DISPLAY BOOTLOADER VERSION= text after the restart that follows the upgrade")
        ->capture_default_str();
    app.add_option("--device-data", device_data,
                   "A device data line (repeatable; replaces the default lines)");
    app.add_option("--letter", letter, "Letter of the long DBG form $PQXN,<letter>,DBG")
        ->capture_default_str();
    app.add_flag("--short-dbg", short_dbg, "Write DBG in the short form $PDBG");
    app.add_option("--mmsi", config.traffic.own_mmsi, "Own ship's MMSI in !AIVDO")
        ->capture_default_str();
    app.add_option("--lat", config.traffic.latitude, "Own position, degrees north")
        ->capture_default_str();
    app.add_option("--lon", config.traffic.longitude, "Own position, degrees east")
        ->capture_default_str();
    app.add_option("--targets", config.traffic.targets, "Other ships sent as !AIVDM (0-50)")
        ->capture_default_str();
    app.add_option("--traffic-ms", config.traffic.interval_ms,
                   "Interval of the background traffic; 0 turns it off (the wizard moves on "
                   "from its version page only when a line comes in)")
        ->capture_default_str();
    app.add_option("--baud", loop.baud,
                   "Pace the bytes in both directions to this UART rate (10 bits a byte); "
                   "0: no pacing")
        ->capture_default_str()
        ->check(CLI::Range(0, 4000000));
    app.add_option("--latency-ms", latency_ms, "Delay of every reply")
        ->capture_default_str()
        ->check(CLI::Range(0, 60000));
    app.add_option("--restart-ms", restart_ms,
                   "How long a restart keeps the device deaf and silent (after the upgrade, "
                   "and with --fault reboot:K)")
        ->capture_default_str()
        ->check(CLI::Range(0, 600000));
    // Each probability is only range-checked here. Their sum is limited to 1 by CheckNoise later,
    // so --flip 0.6 --drop 0.6 parses but is then refused.
    app.add_option("--flip", loop.noise.flip,
                   "Probability that a byte on the line, either way, has one bit flipped")
        ->capture_default_str()
        ->check(CLI::Range(0.0, 1.0));
    app.add_option("--drop", loop.noise.drop,
                   "Probability that a byte on the line, either way, is lost")
        ->capture_default_str()
        ->check(CLI::Range(0.0, 1.0));
    app.add_option("--seed", loop.noise.seed,
                   "Seed of the line noise: the same seed damages the same bytes")
        ->capture_default_str();
    app.add_option("--fault", faults, "Inject a fault (repeatable; see below)");
    app.add_option("--save-dir", save_dir,
                   "Save every received image there (kernel.sbin, application.sbin)");
    app.add_flag("--exit-after-upgrade", loop.exit_after_upgrade,
                 "End once the application part is programmed, the device has restarted and "
                 "answered one device-information request, and the host has read the answer "
                 "(or when no request came within --confirm-ms of the restart)");
    app.add_option("--confirm-ms", confirm_ms,
                   "With --exit-after-upgrade: how long to wait after the restart for the host "
                   "to ask for the device information before ending without it")
        ->capture_default_str()
        ->check(CLI::Range(0, 600000));
    app.add_option("--linger-ms", linger_ms,
                   "With --exit-after-upgrade: longest wait for the host to read the last reply")
        ->capture_default_str()
        ->check(CLI::Range(0, 60000));
    // The pointer is kept so the chaos sub-options can require --chaos through needs(), and so
    // count() can later tell whether --chaos was given, which chaos.seed's value alone cannot
    // show.
    CLI::Option* chaos_option =
        app.add_option("--chaos", chaos.seed,
                       "Draw a troubled device from this seed (see the table below): the drawn "
                       "troubles replace what other options set for the same faults, and the "
                       "line noise's seed comes from it too")
            ->type_name("SEED");
    app.add_option("--chaos-level", chaos.level, "How much trouble: 0 gentle to 3 brutal")
        ->capture_default_str()
        ->needs(chaos_option)
        ->type_name("L");
    app.add_option("--chaos-time-scale", chaos.time_scale,
                   "The upgrader's --time-scale: the chaos delays are shares of its limits")
        ->capture_default_str()
        ->needs(chaos_option)
        ->type_name("F");
    app.add_option("--chaos-blocks", chaos.blocks,
                   "Block faults fall on blocks 1 to this (the blocks of a part)")
        ->capture_default_str()
        ->needs(chaos_option)
        ->type_name("N");
    app.add_option("--chaos-record", record_path,
                   "At the end of the run (any end, SIGINT and SIGTERM included) write what "
                   "was drawn and what the device took in and reported there, as JSON")
        ->type_name("FILE");
    app.add_flag("--quiet", quiet, "No log on standard error");
    // A value comes back when the run should end at once, and that value is the exit code.
    if (const std::optional<int> ended = tools::ParseCommandLine(app, argc, argv)) {
        return *ended;
    }

    // The default device data lines are replaced only when --device-data was given at least once.
    if (!device_data.empty()) {
        config.identity.device_data = device_data;
    }
    // A '\0' letter selects the short $PDBG form. --short-dbg takes precedence, and --letter is
    // then not checked at all.
    if (short_dbg) {
        config.dbg_letter = '\0';
    } else if (letter.size() == 1 && letter[0] >= 'A' && letter[0] <= 'Z') {
        config.dbg_letter = letter[0];
    } else {
        return Refuse("--letter: one letter A to Z, got \"" + letter + "\"");
    }
    // Each --fault is added to config.faults, and the first one AddFault rejects refuses the run.
    for (const std::string& fault : faults) {
        std::string error;
        if (!AddFault(fault, config.faults, error)) {
            return Refuse("--fault " + error);
        }
    }
    struct stat info {};
    // stat follows symbolic links, so a link to a folder is accepted.
    if (!save_dir.empty() && (::stat(save_dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))) {
        return Refuse("--save-dir " + save_dir + ": not a folder");
    }
    // A record that cannot be written is said at once, not after a long run.
    if (!record_path.empty()) {
        // A bare file name such as out.json has an empty parent, so the current folder is checked.
        // Only the folder's existence is tested, not whether the file can be written.
        std::string folder = std::filesystem::path(record_path).parent_path().string();
        if (folder.empty()) {
            folder = ".";
        }
        if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            return Refuse("--chaos-record " + record_path + ": " + folder + " is not a folder");
        }
    }
    // Everything the options set for the device goes into config before DrawChaos, because the
    // drawn troubles replace the same settings and the noise seed.
    config.latency = std::chrono::milliseconds(latency_ms);
    std::vector<ChaosChoice> drew;
    if (chaos_option->count() > 0) {
        if (std::string error = CheckChaos(chaos); !error.empty()) {
            return Refuse(error);
        }
        drew = DrawChaos(chaos, config, loop.noise);
    }
    // These checks come after the draw, so values that chaos changed are checked as well.
    if (std::string error = CheckIdentity(config.identity); !error.empty()) {
        return Refuse(error);
    }
    if (std::string error = CheckTraffic(config.traffic); !error.empty()) {
        return Refuse(error);
    }
    if (std::string error = CheckNoise(loop.noise); !error.empty()) {
        return Refuse(error);
    }
    loop.linger = std::chrono::milliseconds(linger_ms);
    loop.confirm_wait = std::chrono::milliseconds(confirm_ms);
    config.restart_time = std::chrono::milliseconds(restart_ms);

    // The stop signals are blocked first so that SIGINT and SIGTERM queue for the signalfd, which
    // the loop reads, instead of ending the process at once. This is what lets the record be
    // written on those ends too.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    if (sigprocmask(SIG_BLOCK, &stop_signals, nullptr) != 0) {
        return Fail(std::string("sigprocmask: ") + std::strerror(errno));
    }
    UniqueFd signals(::signalfd(-1, &stop_signals, SFD_CLOEXEC));
    if (!signals.Valid()) {
        return Fail(std::string("signalfd: ") + std::strerror(errno));
    }

    std::string error;
    // On failure Open returns nothing and says why in error.
    std::optional<PtyLink> link = PtyLink::Open(error);
    if (!link) {
        return Fail(error);
    }
    if (!link_path.empty() && !link->MakeSymlink(link_path, error)) {
        return Fail(error);
    }
    // stdout is flushed because, when it is a pipe, the path would otherwise sit in the buffer and
    // a caller waiting for it would hang.
    std::printf("%s\n", link->SlavePath().c_str());
    std::fflush(stdout);

    StderrObserver observer(quiet, save_dir);
    // The model gets both the steady clock, for timing, and the wall-clock time.
    DeviceModel model(config, observer, SteadyClock::now(), std::time(nullptr));
    observer.Log("device on " + link->SlavePath() +
                 (link_path.empty() ? std::string() : " (" + link_path + ")"));
    for (const ChaosChoice& choice : drew) {
        observer.Log("chaos " + std::string(choice.trouble) + ": " + choice.detail);
    }
    SimLoop sim(model, *link, loop, observer);
    // The signal descriptor lets Run end with Stopped when SIGINT or SIGTERM arrives.
    const SimLoop::End end = sim.Run(signals.Get());
    if (end == SimLoop::End::Stopped) {
        observer.Log("stopped by signal");
    }
    if (!record_path.empty()) {
        // The chaos settings are recorded only when --chaos was given.
        const RecordHeader header{
            .chaos = chaos_option->count() > 0 ? std::optional(chaos) : std::nullopt,
            .drew = drew,
            .end = EndName(end),
        };
        if (!WriteFileAtomically(record_path, RecordJson(header, model.Record()), error)) {
            return Fail("--chaos-record: " + error);
        }
    }
    // Only a link error gives 1. A stop by signal, a hang-up, a complete upgrade and an
    // unconfirmed upgrade all give 0.
    return end == SimLoop::End::LinkError ? 1 : 0;
}

}  // namespace tideload::sim

int main(int argc, char** argv) {
    return tideload::sim::Main(argc, argv);
}
