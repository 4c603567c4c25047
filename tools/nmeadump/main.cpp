// nmeadump: decodes a log of sentences, or the lines of a live source,
// through the sentence layer and the AIS codec and writes one JSON object
// per line, to standard output or to an MQTT broker.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "command_line/command_line.h"
#include "endpoints.h"
#include "line_dump.h"
#include "live_dump.h"
#include "live_loop.h"
#include "live_sources.h"
#include "platform/utf8_path.h"
#include "serial_source.h"
#include "stdout_sink.h"

namespace {

using tideload::tools::RefuseUsage;

constexpr const char* kProgram = "nmeadump";
// The rate of the transponder's presentation port that the wizard opens;
// separate AIS receivers often send at 38400.
constexpr unsigned kDefaultBaud = 115200;

constexpr const char* kDescription =
    "Decodes a log of NMEA 0183 sentences (one per line, CR LF or LF) through the sentence\n"
    "layer and the AIS codec and writes one JSON object per input line to standard output.\n"
    "A line without CR LF gets it appended before decoding.\n"
    "Instead of a log it reads a live source until Ctrl-C (SIGINT) or SIGTERM: a serial\n"
    "port (--port), a TCP feed (--tcp) or UDP datagrams (--udp); --mqtt sends the objects\n"
    "to an MQTT broker instead of standard output.";

constexpr const char* kFooter =
    "Every input line gives one object with \"line\" (from 1), \"text\", \"decoded\" and\n"
    "\"result\": refused, read, read_no_message, payload_refused, message_refused,\n"
    "message_decoded, or skipped. Empty lines and lines starting with '#' are skipped;\n"
    "refused, skipped and payload_refused lines carry a \"reason\". Lines of more than 82 "
    "characters (CR LF\n"
    "included) are read up to 98 and marked \"overLong\"; longer lines and lines not\n"
    "beginning with '$' or '!' are refused without decoding.\n"
    "A read sentence adds \"header\" and \"body\" (the record's fields by their names);\n"
    "a decoded VDM/VDO message adds \"ais\". A value that is not available is null;\n"
    "times and dates are objects or null (docs/nmeadump.schema.json). With --raw the\n"
    "records' own marks stand instead (-128: an empty one-character field).\n"
    "--targets then writes one object per target table entry in use (\"target\": index).\n"
    "A tag block (\\s:src,c:time,...*hh\\) before the sentence adds \"tags\"; the limits count\n"
    "the sentence only. Targets of a log are stamped with its UTC times: c:, else the latest\n"
    "RMC or ZDA (year 0 before any); a live source's with the clock.\n"
    "\n"
    "Live sources: one at a time, and not with a log. A live line of more than 1024\n"
    "bytes without a line end is cut there (told on standard error). A TCP feed that\n"
    "drops or cannot be reached is tried again after 1 s, doubling to 30 s; a UDP\n"
    "datagram may hold several lines. The state of the source and of the broker goes\n"
    "to standard error. With --mqtt each object is one QoS 1 message (without the line\n"
    "end); while the broker is away up to 20000 wait, later ones are dropped and told,\n"
    "and the end waits up to 5 s for the broker's acknowledgements.\n"
    "The Windows build reads --port only.\n"
    "\n"
    "Exit codes:\n"
    "  0  every line written (refused lines included); a live run ended by a signal\n"
    "  1  the log could not be read, standard output could not be written, the live\n"
    "     source could not be opened or was lost, or objects for the broker were lost\n"
    "  2  usage error";

bool DumpStream(std::istream& input, tideload::nmeadump::LineDump& dump,
                tideload::JsonWriter& out) {
    std::string text;
    long lineNumber = 0;
    while (std::getline(input, text)) {
        ++lineNumber;
        if (!text.empty() && text.back() == '\r') {
            text.pop_back();
        }
        dump.Dump(text, lineNumber, out);
    }
    return !input.bad();
}

// The read error that stopped a stream: the system's reason where the
// library left it in errno.
std::string ReadError() {
    return errno != 0 ? std::strerror(errno) : "read error";
}

int DumpLog(const std::string& logPath, bool targets, tideload::nmeadump::JsonForm form) {
    std::ios::sync_with_stdio(false);
    tideload::nmeadump::LineDump dump(form);
    tideload::JsonWriter out(stdout);
    const bool fromInput = logPath.empty() || logPath == "-";
    const std::string name = fromInput ? "standard input" : logPath;
    bool read = true;
    errno = 0;
    if (fromInput) {
        read = DumpStream(std::cin, dump, out);
    } else {
        std::error_code ignored;
        // A folder opens as a stream on Linux and then gives nothing.
        if (std::filesystem::is_directory(tideload::PathFromUtf8(logPath), ignored)) {
            std::fprintf(stderr, "nmeadump: read %s: %s\n", logPath.c_str(), std::strerror(EISDIR));
            return 1;
        }
        std::ifstream file(tideload::PathFromUtf8(logPath), std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "nmeadump: open %s: %s\n", logPath.c_str(), std::strerror(errno));
            return 1;
        }
        read = DumpStream(file, dump, out);
    }
    const std::string readError = read ? "" : ReadError();
    if (targets && read) {
        dump.WriteTargets(out);
    }
    if (!out.Flush()) {
        std::fprintf(stderr, "nmeadump: write standard output: %s\n", std::strerror(errno));
        return 1;
    }
    if (!read) {
        std::fprintf(stderr, "nmeadump: read %s: %s\n", name.c_str(), readError.c_str());
        return 1;
    }
    return 0;
}

struct Options {
    std::string logPath;
    bool targets = false;
    bool raw = false;
    std::string port;
    unsigned baud = kDefaultBaud;
    std::string tcp;
    std::string udp;
    int targetsEvery = 0;
    std::string mqtt;
};

tideload::nmeadump::JsonForm FormOf(const Options& options) {
    return options.raw ? tideload::nmeadump::JsonForm::Raw : tideload::nmeadump::JsonForm::Plain;
}

// The sources given, by the words that name them.
std::vector<std::string> SourcesGiven(const CLI::App& app, const Options& options) {
    std::vector<std::string> given;
    if (!options.logPath.empty()) {
        given.push_back("the log " + options.logPath);
    }
    for (const char* option : {"--port", "--tcp", "--udp"}) {
        if (app.count(option) > 0) {
            given.emplace_back(option);
        }
    }
    return given;
}

// A usage error found after parsing; empty when the options agree.
std::string Clash(const CLI::App& app, const Options& options) {
    const std::vector<std::string> sources = SourcesGiven(app, options);
    const bool live = app.count("--port") + app.count("--tcp") + app.count("--udp") > 0;
    if (sources.size() > 1) {
        return sources[0] + " and " + sources[1] + " clash: read one source at a time";
    }
    if (app.count("--baud") > 0 && app.count("--port") == 0) {
        return "--baud applies to --port only";
    }
    for (const char* option : {"--targets-every", "--mqtt"}) {
        if (app.count(option) > 0 && !live) {
            return std::string(option) + " needs a live source: --port, --tcp or --udp";
        }
    }
    return "";
}

int RunLiveSource(const CLI::App& app, const Options& options) {
    using namespace tideload::nmeadump;
    std::string problem;
    std::optional<MqttUrl> mqtt;
    if (app.count("--mqtt") > 0) {
        mqtt = ParseMqttUrl(options.mqtt, problem);
        if (!problem.empty()) {
            return RefuseUsage(kProgram, "--mqtt " + options.mqtt + ": " + problem);
        }
    }
    std::unique_ptr<ObjectSink> sink;
    if (mqtt) {
        std::string refusal;
        sink = MakeMqttSink(*mqtt, refusal);
        if (!sink) {
            return refusal.empty() ? 1 : RefuseUsage(kProgram, refusal);
        }
    } else {
        sink = std::make_unique<StdoutSink>();
    }
    LiveDumpSettings settings;
    settings.targetsAtEnd = options.targets;
    settings.targetsEvery = std::chrono::seconds(options.targetsEvery);
    settings.form = FormOf(options);
    LiveDump dump(*sink, settings);

    std::unique_ptr<LineSource> source;
    std::string refusal;
    if (app.count("--port") > 0) {
        const std::optional<tideload::TBaudRate> rate = BaudRateOf(options.baud);
        if (!rate) {
            return RefuseUsage(kProgram, "--baud " + std::to_string(options.baud) +
                                             ": not a rate of the serial port; it offers " +
                                             OfferedBaudRates());
        }
        source = std::make_unique<SerialSource>(options.port, *rate, dump);
    } else if (app.count("--tcp") > 0) {
        const HostPort feed = ParseHostPort(options.tcp, problem);
        if (!problem.empty()) {
            return RefuseUsage(kProgram, "--tcp " + options.tcp + ": " + problem);
        }
        source = MakeTcpSource(feed, dump, refusal);
    } else {
        const std::uint16_t port = ParseListenPort(options.udp, problem);
        if (!problem.empty()) {
            return RefuseUsage(kProgram, "--udp " + options.udp + ": " + problem);
        }
        source = MakeUdpSource(port, dump, refusal);
    }
    if (!source) {
        return RefuseUsage(kProgram, refusal);
    }
    dump.SetSource(*source);
    return RunLive({*source, dump, *sink});
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{kDescription, kProgram};
    app.footer(kFooter);
    tideload::tools::PrepareCommandLine(app, kProgram);
    Options options;
    app.add_option("log", options.logPath,
                   "log file to decode; standard input when absent or \"-\" and no live source");
    app.add_flag("--targets", options.targets,
                 "write the AIS target table after the lines (a live run: at its end)");
    app.add_flag("--raw", options.raw,
                 "write the records' values as they stand: sentinels for values not available, "
                 "packed fields, texts untrimmed (for debugging a device)");
    app.add_option("--port", options.port,
                   "read the serial port NAME (ttyUSB0, /dev/pts/3, COM5) through the wizard's "
                   "serial component, lock file included")
        ->type_name("NAME");
    app.add_option("--baud", options.baud,
                   "rate of --port in bits per second; the default is the transponder's 115200 "
                   "(separate AIS receivers often send at 38400)")
        ->type_name("N")
        ->capture_default_str();
    app.add_option("--tcp", options.tcp,
                   "read the TCP feed HOST:PORT ([ADDRESS]:PORT for IPv6), reconnecting when it "
                   "drops")
        ->type_name("HOST:PORT");
    app.add_option("--udp", options.udp,
                   "read the datagrams sent to UDP PORT, IPv4 and IPv6 (0: a free port, told on "
                   "standard error)")
        ->type_name("PORT");
    app.add_option("--targets-every", options.targetsEvery,
                   "write the target table every S seconds while a live source is read")
        ->type_name("S")
        ->check(CLI::Range(1, 86400));
    app.add_option("--mqtt", options.mqtt,
                   "publish each object to mqtt://HOST[:PORT]/TOPIC (port 1883 by default) "
                   "instead of standard output")
        ->type_name("URL");
    if (const std::optional<int> ended = tideload::tools::ParseCommandLine(app, argc, argv)) {
        return *ended;
    }
    if (const std::string clash = Clash(app, options); !clash.empty()) {
        return RefuseUsage(kProgram, clash);
    }
    if (app.count("--port") + app.count("--tcp") + app.count("--udp") > 0) {
        return RunLiveSource(app, options);
    }
    return DumpLog(options.logPath, options.targets, FormOf(options));
}
