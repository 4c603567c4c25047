// nmeadump: decodes a log of sentences through the sentence layer and the
// AIS codec and writes one JSON object per input line.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "command_line/command_line.h"
#include "line_dump.h"
#include "platform/utf8_path.h"

namespace {

constexpr const char* kDescription =
    "Decodes a log of NMEA 0183 sentences (one per line, CR LF or LF) through the sentence\n"
    "layer and the AIS codec and writes one JSON object per input line to standard output.\n"
    "A line without CR LF gets it appended before decoding.";

constexpr const char* kFooter =
    "Every input line gives one object with \"line\" (from 1), \"text\", \"decoded\" and\n"
    "\"result\": refused, read, read_no_message, payload_refused, message_refused,\n"
    "message_decoded, or skipped. Empty lines and lines starting with '#' are skipped;\n"
    "refused and skipped lines carry a \"reason\". Lines of more than 82 characters (CR LF\n"
    "included) are read up to 98 and marked \"overLong\"; longer lines and lines not\n"
    "beginning with '$' or '!' are refused without decoding.\n"
    "A read sentence adds \"header\" and \"body\" (the record's fields by their names);\n"
    "a decoded VDM/VDO message adds \"ais\". One-character fields are a text when\n"
    "printable, \"\" for 0, else the character's code (-128: field was empty).\n"
    "--targets then writes one object per target table entry in use (\"target\": index).\n"
    "\n"
    "Exit codes:\n"
    "  0  every line written (refused lines included)\n"
    "  1  the log could not be opened, or standard output could not be written\n"
    "  2  usage error";

void DumpStream(std::istream& input, tideload::nmeadump::LineDump& dump,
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
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{kDescription, "nmeadump"};
    app.footer(kFooter);
    tideload::tools::PrepareCommandLine(app, "nmeadump");
    std::string logPath;
    bool targets = false;
    bool raw = false;
    app.add_option("log", logPath, "log file to decode; standard input when absent or \"-\"");
    app.add_flag("--targets", targets, "write the AIS target table after the lines");
    app.add_flag("--raw", raw,
                 "write the records' values as they stand: sentinels for values not available, "
                 "packed fields, texts untrimmed (for debugging a device)");
    if (const std::optional<int> ended = tideload::tools::ParseCommandLine(app, argc, argv)) {
        return *ended;
    }

    std::ios::sync_with_stdio(false);
    tideload::nmeadump::LineDump dump(raw ? tideload::nmeadump::JsonForm::Raw
                                          : tideload::nmeadump::JsonForm::Plain);
    tideload::JsonWriter out(stdout);
    if (logPath.empty() || logPath == "-") {
        DumpStream(std::cin, dump, out);
    } else {
        std::ifstream file(tideload::PathFromUtf8(logPath), std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "nmeadump: open %s: %s\n", logPath.c_str(), std::strerror(errno));
            return 1;
        }
        DumpStream(file, dump, out);
    }
    if (targets) {
        dump.WriteTargets(out);
    }
    if (!out.Flush()) {
        std::fprintf(stderr, "nmeadump: write standard output: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}
