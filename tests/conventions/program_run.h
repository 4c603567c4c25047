#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tideload::conventions {

// A program run to its end, its two output streams apart.
struct ProgramRun {
    int exit = -1;  // -1: killed after the time limit, or ended by a signal
    std::string out;
    std::string err;
};

// The Qt platform a run gets: none at all (Qt would abort if it opened the
// window system), or the offscreen one.
enum class Display { None, Offscreen };

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      Display display);

}  // namespace tideload::conventions
