// The Windows programs in folders whose names leave the ANSI code page,
// under wine: an upgrade by tideload-cli.exe with the firmware beside the
// program and named by --firmware-dir, for a plain, a Latin-1 and a Greek
// folder name, each checked byte for byte on the device's side; and the
// other programs take such names as arguments. Windows hands a program its
// arguments in the ANSI code page unless it asks for the wide ones, and its
// fopen takes that code page too: "Ελένη" became "?????" there.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/utf8_path.h"
#include "support/posix_child_process.h"
#include "upgrade_rig.h"
#include "wine_programs.h"

namespace tideload::e2e {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kFirmwareBytes = 32 * 256;
constexpr auto kWizardLimit = 90s;
constexpr auto kProgramLimit = 30s;
constexpr const char* kFinished = "Firmware upgrade finished. Please restart your AIS device.";

enum class FirmwareAt {
    BesideTheProgram,  // the program copied into the folder, no option
    FirmwareDirOption,
};

struct FolderName {
    const char* legend;
    const char* name;  // UTF-8
};

constexpr FolderName kFolderNames[] = {
    {"plain", "firmware"},
    {"Latin_1", "J\xc3\xb6rg"},                             // Jörg
    {"Greek", "\xce\x95\xce\xbb\xce\xad\xce\xbd\xce\xb7"},  // Ελένη
};

using UnicodeCase = std::tuple<FirmwareAt, FolderName>;

std::string CaseName(const testing::TestParamInfo<UnicodeCase>& info) {
    const auto& [at, folder] = info.param;
    return std::string(at == FirmwareAt::BesideTheProgram ? "beside_the_program"
                                                          : "firmware_dir_option") +
           "_" + folder.legend;
}

class WineUnicodeFolderTest : public testing::TestWithParam<UnicodeCase> {
  protected:
    void SetUp() override {
        program = WindowsCli();
        if (program.empty() || Environment("WINEPREFIX").empty()) {
            GTEST_SKIP() << "needs TIDELOAD_WINDOWS_BUILD and WINEPREFIX (scripts/test-windows)";
        }
    }

    std::string program;
};

TEST_P(WineUnicodeFolderTest, UpgradesByteForByte) {
    const auto& [at, folder_name] = GetParam();
    UpgradeRig rig(kFirmwareBytes);
    ASSERT_TRUE(rig.Ready());
    // The package's copy in the named folder; the rig's own Bin/ stays
    // where no program looks.
    const std::filesystem::path folder = rig.Folder() / PathFromUtf8(folder_name.name);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    ASSERT_FALSE(error) << error.message();
    std::filesystem::copy(rig.Folder() / "Bin", folder / "Bin",
                          std::filesystem::copy_options::recursive, error);
    ASSERT_FALSE(error) << error.message();
    std::filesystem::rename(rig.Folder() / "Bin", rig.Folder() / "unused", error);
    ASSERT_FALSE(error) << error.message();

    std::vector<std::string> command{TIDELOAD_WINE_PRELOAD};
    if (at == FirmwareAt::BesideTheProgram) {
        const std::filesystem::path copy = folder / "tideload-cli.exe";
        std::filesystem::copy_file(program, copy, error);
        ASSERT_FALSE(error) << error.message();
        command.push_back(copy.string());
    } else {
        command.insert(command.end(), {program, "--firmware-dir", WindowsPath(folder)});
    }
    ASSERT_TRUE(rig.StartDevice({}));
    int code = -1;
    {
        const MappedComPort port(rig.PortLink());
        ASSERT_FALSE(port.Name().empty()) << "cannot map " << rig.PortLink();
        command.insert(command.end(), {"--port", port.Name(), "--time-scale", "0.05", "--yes"});
        code = rig.RunWizard(command, kWizardLimit, false);
    }
    const std::string output = WithoutCarriageReturns(rig.WizardOutput());
    EXPECT_EQ(code, 0) << rig.Transcript();
    EXPECT_NE(output.find(kFinished), std::string::npos) << rig.Transcript();
    for (const auto& [saved, sent] : {std::pair{"kernel.sbin", "App_700.SBIN"},
                                      std::pair{"application.sbin", "App_702.SBIN"}}) {
        const std::string image = ReadFile(folder / "Bin" / sent);
        ASSERT_FALSE(image.empty()) << sent;
        EXPECT_EQ(ReadFile(rig.Received() / saved), image) << saved << " is not " << sent;
    }
    EXPECT_TRUE(rig.DeviceEndsCleanly(true)) << rig.Transcript();
    EXPECT_EQ(WindowsProgramsLeft(rig.Folder()), 0);
}

INSTANTIATE_TEST_SUITE_P(Folders, WineUnicodeFolderTest,
                         testing::Combine(testing::Values(FirmwareAt::BesideTheProgram,
                                                          FirmwareAt::FirmwareDirOption),
                                          testing::ValuesIn(kFolderNames)),
                         CaseName);

// One of the Windows programs, run with its arguments until it ends.
struct ProgramRun {
    int code = -1;
    std::string output;
    std::string errors;
};

ProgramRun RunWindowsProgram(const std::string& program, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {TIDELOAD_WINE_PRELOAD, program});
    test::ChildProcess child(TIDELOAD_CLI, arguments, test::ChildProcess::Streams::Apart);
    ProgramRun run;
    run.code = child.Wait(kProgramLimit);
    run.output = WithoutCarriageReturns(child.Output());
    run.errors = WithoutCarriageReturns(child.Errors());
    return run;
}

// The window programs and the tools read their arguments and open their
// files by the wide names too.
TEST(WineUnicodeArguments, EveryProgramTakesNamesOutsideTheAnsiCodePage) {
    const std::string greek = kFolderNames[2].name;
    const std::string tideload = WindowsProgram("apps/tideload.exe");
    const std::string tideboot = WindowsProgram("apps/tideboot.exe");
    const std::string sbintool = WindowsProgram("tools/sbintool/sbintool.exe");
    const std::string nmeadump = WindowsProgram("tools/nmeadump/nmeadump.exe");
    if (tideload.empty() || tideboot.empty() || sbintool.empty() || nmeadump.empty() ||
        Environment("WINEPREFIX").empty()) {
        GTEST_SKIP() << "needs TIDELOAD_WINDOWS_BUILD and WINEPREFIX (scripts/test-windows)";
    }
    UpgradeRig rig(kFirmwareBytes);
    ASSERT_TRUE(rig.Ready());
    const std::filesystem::path folder = rig.Folder() / PathFromUtf8(greek);
    std::filesystem::create_directories(folder);

    // A usage error repeats the value as it came.
    for (const std::string& window : {tideload, tideboot}) {
        const ProgramRun run = RunWindowsProgram(window, {"--time-scale", greek});
        EXPECT_EQ(run.code, 2) << window << ": " << run.errors;
        EXPECT_NE(run.errors.find("not \"" + greek + "\""), std::string::npos)
            << window << ": " << run.errors;
    }

    const std::filesystem::path image = folder / "App_700.SBIN";
    const ProgramRun built = RunWindowsProgram(
        sbintool, {"build", "--synthetic", "512", "--seed", "3", "-o", WindowsPath(image)});
    EXPECT_EQ(built.code, 0) << built.errors;
    EXPECT_EQ(ReadFile(image).size(), 3u * 263) << "three blocks of 263 bytes";
    const ProgramRun checked = RunWindowsProgram(sbintool, {"check", WindowsPath(image)});
    EXPECT_EQ(checked.code, 0) << checked.output << checked.errors;

    const std::filesystem::path log = folder / "sample.log";
    {
        std::ofstream out(log, std::ios::binary);
        out << "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
    }
    const ProgramRun dumped = RunWindowsProgram(nmeadump, {WindowsPath(log)});
    EXPECT_EQ(dumped.code, 0) << dumped.errors;
    EXPECT_NE(dumped.output.find("\"line\":1,"), std::string::npos) << dumped.output;
    EXPECT_NE(dumped.output.find("\"formatter\":\"GGA\""), std::string::npos) << dumped.output;
}

}  // namespace
}  // namespace tideload::e2e
