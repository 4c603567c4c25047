#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

namespace tideload::tools {

// Every program ends a usage error (an unknown option, a missing or bad
// value) with this code, so a script tells it from a failed run.
inline constexpr int kExitUsage = 2;

// Adds --version, which prints "<program> <version>" on standard output,
// and puts the program's name in front of CLI11's usage errors.
void PrepareCommandLine(CLI::App& app, const std::string& program);

// Parses the command line, in UTF-8 also on Windows (see
// ProgramArguments). Returns the exit code when the run ends here: 0
// after --help or --version, kExitUsage after a usage error (told on
// standard error); nothing when the program goes on.
std::optional<int> ParseCommandLine(CLI::App& app, int argc, const char* const* argv);

// A usage error found after parsing: "<program>: <message>" on standard
// error; returns kExitUsage.
int RefuseUsage(const std::string& program, const std::string& message);

}  // namespace tideload::tools
