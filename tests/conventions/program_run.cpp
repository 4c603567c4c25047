#include "program_run.h"

#include <chrono>

#include "support/posix_child_process.h"

namespace tideload::conventions {

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      Display display) {
    std::vector<std::string> words = {
        "-u",
        "DISPLAY",
        "-u",
        "WAYLAND_DISPLAY",
        display == Display::None ? "QT_QPA_PLATFORM=xcb" : "QT_QPA_PLATFORM=offscreen",
        program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    test::ChildProcess child("/usr/bin/env", words, test::ChildProcess::Streams::Apart);

    ProgramRun run;
    run.exit = child.Wait(std::chrono::seconds(20));
    run.out = child.Output();
    run.err = child.Errors();
    return run;
}

}  // namespace tideload::conventions
