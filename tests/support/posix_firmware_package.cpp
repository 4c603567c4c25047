#include "support/posix_firmware_package.h"

#include <stdio.h>
#include <stdlib.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <system_error>
#include <vector>

#include "support/posix_child_process.h"

namespace tideload::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kToolLimit = 20s;

// Runs sbintool once per argument list, all at the same time; gives why one
// failed, or nothing.
std::string RunTools(const std::filesystem::path& sbintool,
                     const std::vector<std::vector<std::string>>& runs) {
    std::vector<std::unique_ptr<ChildProcess>> tools;
    for (const std::vector<std::string>& arguments : runs) {
        tools.push_back(std::make_unique<ChildProcess>(sbintool.string(), arguments));
    }
    for (std::size_t i = 0; i < tools.size(); ++i) {
        if (tools[i]->Wait(kToolLimit) != 0) {
            return "sbintool " + runs[i].front() + " ended with " + tools[i]->Ending() + ":\n" +
                   tools[i]->Output();
        }
    }
    return {};
}

}  // namespace

std::string MakePackage(const std::filesystem::path& sbintool, const std::filesystem::path& folder,
                        std::size_t firmware_bytes) {
    std::error_code error;
    std::filesystem::create_directories(folder / "Bin", error);
    if (error) {
        return "mkdir " + (folder / "Bin").string() + ": " + error.message();
    }
    std::vector<std::vector<std::string>> builds;
    std::vector<std::string> catalogue = {"catalogue", "-o",
                                          (folder / "Bin" / "Firmware.csv").string()};
    for (const PackageImage& image : kPackageImages) {
        builds.push_back({"build", "--synthetic", std::to_string(firmware_bytes), "--seed",
                          std::to_string(image.seed), "-o",
                          (folder / "Bin" / image.file).string()});
        catalogue.push_back(std::string("Bin\\") + image.file + "=" + image.version);
    }
    builds.push_back(catalogue);
    return RunTools(sbintool, builds);
}

// Starting the tool eight times a test would double an end-to-end suite's
// time. The package lives below the cache, named after the size and the
// tool's modification time, and is put in place by one rename, so tests
// running side by side never see half of it.
std::string SharedPackage(const std::filesystem::path& sbintool, const std::filesystem::path& cache,
                          std::size_t firmware_bytes, std::filesystem::path& package) {
    std::error_code error;
    const auto stamp = std::filesystem::last_write_time(sbintool, error).time_since_epoch().count();
    if (error) {
        return "stat " + sbintool.string() + ": " + error.message();
    }
    const std::filesystem::path made = cache / ("package-" + std::to_string(firmware_bytes) + "-" +
                                                std::to_string(static_cast<std::uint64_t>(stamp)));
    if (std::filesystem::exists(made / "Bin" / "Firmware.csv")) {
        package = made;
        return {};
    }
    std::filesystem::create_directories(cache, error);
    std::string pattern = made.string() + ".XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        return "mkdtemp " + pattern + ": " + std::strerror(errno);
    }
    std::string problem = MakePackage(sbintool, pattern, firmware_bytes);
    // A failed rename means another test put its package there first.
    if (problem.empty() && ::rename(pattern.c_str(), made.c_str()) != 0 &&
        !std::filesystem::exists(made / "Bin" / "Firmware.csv")) {
        problem = "rename " + pattern + " " + made.string() + ": " + std::strerror(errno);
    }
    std::filesystem::remove_all(pattern, error);
    package = made;
    return problem;
}

}  // namespace tideload::test
