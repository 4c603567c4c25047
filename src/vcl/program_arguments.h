#pragma once

#include <string>
#include <vector>

namespace tideload {

// The program's arguments in UTF-8, with the program's name first
// (posix_program_arguments.cpp, win32_program_arguments.cpp). Linux passes
// them so in argv. Windows builds argv in the ANSI code page, which loses
// every letter outside it ("Łukasz" arrives as "Lukasz", "Ελένη" as
// "?????"), so there they are read from the wide command line; `argv` is
// taken only when that cannot be had.
std::vector<std::string> CommandLineArguments(int argc, const char* const* argv);

// The same as argc and argv, for the parsers that take those.
class ProgramArguments {
  public:
    ProgramArguments(int argc, const char* const* argv);
    ProgramArguments(const ProgramArguments&) = delete;
    ProgramArguments& operator=(const ProgramArguments&) = delete;

    int Count() const { return static_cast<int>(texts_.size()); }
    // Ended by a null pointer, as argv is; valid while this object lives.
    char** Values() { return pointers_.data(); }

  private:
    std::vector<std::string> texts_;
    std::vector<char*> pointers_;
};

}  // namespace tideload
