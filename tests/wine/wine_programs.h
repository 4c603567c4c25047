#pragma once

#include <filesystem>
#include <string>

namespace tideload::e2e {

// The value of an environment variable, empty when it is not set.
std::string Environment(const char* name);

// A program of the Windows build (TIDELOAD_WINDOWS_BUILD) by its path below
// the build ("apps/cli/tideload-cli.exe"); empty when there is none.
std::string WindowsProgram(const std::filesystem::path& below_build);
// tideload-cli.exe of the Windows build, empty when there is none.
std::string WindowsCli();

// The Windows path of a Linux path, as wine's drive Z: shows it.
std::string WindowsPath(const std::filesystem::path& path);

// Windows programs print CR LF; the tests' texts end in LF alone.
std::string WithoutCarriageReturns(std::string text);

// Processes that still run the Windows program `program` ("tideload-cli.exe")
// of one test, known by its folder on their command line (tests run side by
// side in one prefix).
int WindowsProgramsLeft(const std::filesystem::path& folder,
                        const std::string& program = "tideload-cli.exe");

// Maps the device's pseudo-terminal as a COM port of the prefix: the first
// free number from one taken from the terminal's own, so that tests running
// side by side never share one (a link is made only where none exists, so a
// taken number is skipped rather than taken over).
class MappedComPort {
  public:
    explicit MappedComPort(const std::filesystem::path& device_link);
    ~MappedComPort();
    MappedComPort(const MappedComPort&) = delete;
    MappedComPort& operator=(const MappedComPort&) = delete;

    const std::string& Name() const { return name_; }

  private:
    static constexpr int kFirstNumber = 20;
    static constexpr int kNumbers = 200;
    std::string name_;
    std::filesystem::path link_;
};

}  // namespace tideload::e2e
