#include "command_line/command_line.h"

#include <cstdio>

#include "tideload_version.h"
#include "vcl/program_arguments.h"

namespace tideload::tools {

void PrepareCommandLine(CLI::App& app, const std::string& program) {
    app.set_version_flag("--version", program + " " + kVersion,
                         "Print the program's name and version and exit");
    app.failure_message([program](const CLI::App* failed, const CLI::Error& error) {
        return program + ": " + CLI::FailureMessage::simple(failed, error);
    });
}

std::optional<int> ParseCommandLine(CLI::App& app, int argc, const char* const* argv) {
    ProgramArguments arguments(argc, argv);
    try {
        app.parse(arguments.Count(), arguments.Values());
    } catch (const CLI::ParseError& error) {
        // CLI11 gives each kind of usage error a code of its own (105, 106,
        // 109...); the programs' callers need one.
        return app.exit(error) == 0 ? 0 : kExitUsage;
    }
    return std::nullopt;
}

int RefuseUsage(const std::string& program, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), message.c_str());
    return kExitUsage;
}

}  // namespace tideload::tools
