#include "upgrade_rig.h"

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

#include "serial/posix_port.h"
#include "support/posix_firmware_package.h"

namespace tideload::e2e {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kDeviceStartLimit = 10s;
constexpr auto kDeviceStopLimit = 5s;

}  // namespace

std::string LegendName(const char* legend) {
    std::string name;
    for (const char* p = legend; *p != '\0'; ++p) {
        if (std::isalnum(static_cast<unsigned char>(*p)) != 0) {
            name += *p;
        } else if (!name.empty() && name.back() != '_') {
            name += '_';
        }
    }
    while (!name.empty() && name.back() == '_') {
        name.pop_back();
    }
    return name;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

UpgradeRig::UpgradeRig(std::size_t firmware_bytes) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tideload-e2e.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        problem_ = "mkdtemp " + pattern + ": " + std::strerror(errno);
        return;
    }
    folder_ = pattern;
    std::error_code error;
    std::filesystem::create_directories(Received(), error);
    if (error) {
        problem_ = "mkdir " + Received().string() + ": " + error.message();
        return;
    }
    std::filesystem::path package;
    problem_ = test::SharedPackage(TIDELOAD_SBINTOOL, TIDELOAD_E2E_CACHE, firmware_bytes, package);
    if (!problem_.empty()) {
        return;
    }
    std::filesystem::copy(package / "Bin", folder_ / "Bin",
                          std::filesystem::copy_options::recursive, error);
    if (error) {
        problem_ = "copy " + (package / "Bin").string() + ": " + error.message();
    }
}

UpgradeRig::~UpgradeRig() {
    wizard_.reset();
    device_.reset();
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

testing::AssertionResult UpgradeRig::Ready() const {
    if (!problem_.empty()) {
        return testing::AssertionFailure() << problem_;
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult UpgradeRig::StartDevice(const std::vector<std::string>& arguments,
                                                 bool ends_after_upgrade) {
    std::vector<std::string> all = {"--link", PortLink().string(), "--save-dir",
                                    Received().string()};
    if (ends_after_upgrade) {
        all.push_back("--exit-after-upgrade");
    }
    device_ends_after_upgrade_ = ends_after_upgrade;
    all.insert(all.end(), arguments.begin(), arguments.end());
    device_ = std::make_unique<test::ChildProcess>(TIDELOAD_TIDESIM, all);
    // The first line is the port's path, printed once the link exists.
    if (!device_->WaitForOutput("/dev/", kDeviceStartLimit) ||
        !device_->WaitForOutput("\n", kDeviceStartLimit)) {
        return testing::AssertionFailure()
               << "tidesim did not come up (" << device_->Ending() << "):\n"
               << device_->Output();
    }
    return testing::AssertionSuccess();
}

int UpgradeRig::RunWizard(const std::vector<std::string>& arguments,
                          std::chrono::milliseconds limit, bool name_folder) {
    std::vector<std::string> all = arguments;
    if (name_folder && std::find(all.begin(), all.end(), "--firmware-dir") == all.end()) {
        all.insert(all.end(), {"--firmware-dir", folder_.string()});
    }
    wizard_ = std::make_unique<test::ChildProcess>(TIDELOAD_CLI, all);
    const auto deadline = Clock::now() + limit;
    while (wizard_->Running() && Clock::now() < deadline) {
        wizard_->Pump(20ms);
        if (device_) {
            device_->Pump(0ms);
        }
    }
    return wizard_->Wait(
        std::max(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()),
                 std::chrono::milliseconds(0)));
}

testing::AssertionResult UpgradeRig::ReceivedSame(const char* saved,
                                                  const char* package_file) const {
    const std::string got = ReadFile(Received() / saved);
    const std::string sent = ReadFile(folder_ / "Bin" / package_file);
    if (sent.empty()) {
        return testing::AssertionFailure() << "package image " << package_file << " is missing";
    }
    if (got.empty()) {
        return testing::AssertionFailure() << "the device saved no " << saved;
    }
    if (got == sent) {
        return testing::AssertionSuccess();
    }
    std::size_t at = 0;
    while (at < got.size() && at < sent.size() && got[at] == sent[at]) {
        ++at;
    }
    return testing::AssertionFailure()
           << saved << " (" << got.size() << " bytes) differs from " << package_file << " ("
           << sent.size() << " bytes) from byte " << at << " (block " << at / 263 + 1 << ")";
}

testing::AssertionResult UpgradeRig::DeviceEndsCleanly(bool upgrade_finished) {
    if (!device_) {
        return testing::AssertionSuccess();
    }
    if (upgrade_finished && device_ends_after_upgrade_) {
        if (device_->Wait(kDeviceStopLimit) != 0) {
            return testing::AssertionFailure()
                   << "tidesim did not end after the upgrade (" << device_->Ending() << ")";
        }
        return testing::AssertionSuccess();
    }
    device_->Pump(0ms);
    // A device that hung up has removed its link and is ending by itself.
    if (device_->Running() && !std::filesystem::exists(PortLink())) {
        device_->Wait(kDeviceStopLimit);
    }
    if (device_->Running()) {
        PosixPort port;
        const int error = port.Open(PortLink().string());
        if (error != 0) {
            return testing::AssertionFailure()
                   << "the port is not free after the wizard ended: open " << PortLink().string()
                   << ": " << std::strerror(error);
        }
        port.Close();
        const int code = device_->Stop(kDeviceStopLimit);
        if (code != 0) {
            return testing::AssertionFailure()
                   << "tidesim did not end cleanly on SIGTERM (" << device_->Ending() << ")";
        }
        return testing::AssertionSuccess();
    }
    const int code = device_->Wait(0ms);
    if (code != 0) {
        return testing::AssertionFailure() << "tidesim ended with " << device_->Ending();
    }
    return testing::AssertionSuccess();
}

std::string UpgradeRig::Transcript() const {
    std::string text;
    if (wizard_) {
        text += "--- tideload-cli (" + wizard_->Ending() + ") ---\n" + wizard_->Output();
    }
    if (device_) {
        text += "--- tidesim (" + device_->Ending() + ") ---\n" + device_->Output();
    }
    return text;
}

}  // namespace tideload::e2e
