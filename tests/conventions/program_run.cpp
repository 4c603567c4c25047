#include "program_run.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "child_process.h"

namespace tideload::conventions {

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      Display display) {
    // The child's pipe carries standard output and error together; a shell
    // sends standard error to a file of its own.
    std::string errors_path =
        (std::filesystem::temp_directory_path() / "tideload-conventions-XXXXXX").string();
    const int errors_fd = ::mkstemp(errors_path.data());
    if (errors_fd < 0) {
        return {};
    }
    ::close(errors_fd);

    std::vector<std::string> words = {
        "-c",
        "errors=$1; shift; exec \"$@\" 2>\"$errors\"",
        "sh",
        errors_path,
        "/usr/bin/env",
        "-u",
        "DISPLAY",
        "-u",
        "WAYLAND_DISPLAY",
        display == Display::None ? "QT_QPA_PLATFORM=xcb" : "QT_QPA_PLATFORM=offscreen",
        program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    e2e::ChildProcess child("/bin/sh", words);

    ProgramRun run;
    run.exit = child.Wait(std::chrono::seconds(20));
    run.out = child.Output();
    std::ifstream errors(errors_path, std::ios::binary);
    run.err.assign(std::istreambuf_iterator<char>(errors), std::istreambuf_iterator<char>());
    std::filesystem::remove(errors_path);
    return run;
}

}  // namespace tideload::conventions
