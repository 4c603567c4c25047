// What tideload-cli leaves for scripts and for support: the record as JSON
// (checked against its schema in docs/), the support log, one upgrade per
// port in parallel, and the command-line conventions, against tidesim on
// real pseudo-terminals.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/posix_child_process.h"
#include "upgrade_rig.h"

namespace tideload::e2e {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;
using test::ChildProcess;

constexpr auto kWizardLimit = 60s;

// The JSON line of an output that mixes it with the human text on standard
// error; null when there is none.
Json RecordOf(const std::string& output, const std::string& start = "{\"program\":") {
    const std::size_t at = output.find(start);
    if (at == std::string::npos) {
        return nullptr;
    }
    const std::size_t end = output.find('\n', at);
    return Json::parse(output.substr(at, end - at), nullptr, false);
}

// Validates `record` against docs/upgrade-record.schema.json with the
// jsonschema module of the system's Python.
testing::AssertionResult FollowsSchema(const Json& record, const std::filesystem::path& folder) {
    const auto file = folder / "record.json";
    std::ofstream(file) << record.dump();
    ChildProcess check("/usr/bin/python3",
                       {"-c",
                        "import json, sys, jsonschema\n"
                        "jsonschema.validate(json.load(open(sys.argv[1])), "
                        "json.load(open(sys.argv[2])))\n"
                        "print('valid')",
                        file.string(), TIDELOAD_SOURCE_DIR "/docs/upgrade-record.schema.json"});
    if (check.Wait(30s) != 0 || check.Output().find("valid") == std::string::npos) {
        return testing::AssertionFailure() << check.Output();
    }
    return testing::AssertionSuccess();
}

// Values of the item-104 statuses of a record, in order.
std::vector<int> TransferStatuses(const Json& record) {
    std::vector<int> values;
    for (const Json& status : record["statuses"]) {
        if (status["item"] == 104) {
            values.push_back(status["value"].get<int>());
        }
    }
    return values;
}

TEST(CliRecord, AFinishedUpgradeGivesItsRecordAndASupportLog) {
    UpgradeRig rig(3 * 256);
    ASSERT_TRUE(rig.Ready());
    ASSERT_TRUE(rig.StartDevice({"--serial", "ZK24A0042"}));
    const auto log = rig.Folder() / "support.log";
    const int code = rig.RunWizard({"--port", rig.PortLink().string(), "--yes", "--json", "--log",
                                    log.string(), "--time-scale", "0.05"},
                                   kWizardLimit);
    ASSERT_EQ(code, 0) << rig.Transcript();
    const Json record = RecordOf(rig.WizardOutput());
    ASSERT_TRUE(record.is_object()) << rig.WizardOutput();
    EXPECT_TRUE(FollowsSchema(record, rig.Folder()));
    EXPECT_EQ(record["result"], "finished");
    EXPECT_EQ(record["exitCode"], 0);
    EXPECT_EQ(record["edition"], "firmware");
    EXPECT_EQ(record["port"], rig.PortLink().string());
    EXPECT_EQ(record["currentVersion"], "V1.0.3");
    EXPECT_EQ(record["newVersion"], "V2.4.1");
    EXPECT_EQ(record["confirmation"], "confirmed");
    EXPECT_EQ(record["reportedVersion"], "V2.4.1");
    EXPECT_EQ(record["answer"], "yes");
    EXPECT_TRUE(record["message"].is_null()) << "no box was shown";
    EXPECT_TRUE(record["portError"].is_null());
    ASSERT_GE(record["readings"].size(), 2u);
    EXPECT_EQ(record["readings"][0]["serialNumber"], "ZK24A0042");
    ASSERT_EQ(record["images"].size(), 2u);
    EXPECT_EQ(record["images"][0]["blocks"], 4) << "three data blocks and the end block";
    EXPECT_TRUE(record["transfer"]["finished"]);
    // Each part: every block acknowledged, the byte sum asked for, programmed.
    const std::vector<int> part = {0, 1, 2, 3, 4, -8889, -8888};
    std::vector<int> both = part;
    both.insert(both.end(), part.begin(), part.end());
    EXPECT_EQ(TransferStatuses(record), both);

    // The progress fits an 80-column terminal: no line wraps and scrolls.
    std::size_t start = 0;
    const std::string& output = rig.WizardOutput();
    while (start < output.size()) {
        const std::size_t end = std::min(output.find('\n', start), output.size());
        const std::string line = output.substr(start, end - start);
        if (line.starts_with("[#") || line.starts_with("[.")) {
            EXPECT_LT(line.size(), 80u) << line;
        }
        start = end + 1;
    }

    const std::string text = ReadFile(log);
    EXPECT_NE(text.find("result: finished (exit code 0)"), std::string::npos) << text;
    EXPECT_NE(text.find("serial number: ZK24A0042"), std::string::npos);
    EXPECT_NE(text.find("< [STATIC DATA]"), std::string::npos) << "the identity lines";
    EXPECT_NE(text.find("< S/N:(ZK24A0042)"), std::string::npos);
    EXPECT_NE(text.find("> Tx BlkCnt = 4"), std::string::npos) << "the blocks, one line each";
    EXPECT_NE(text.find("record: {\"program\":"), std::string::npos);
    EXPECT_TRUE(rig.DeviceEndsCleanly(true));
}

TEST(CliRecord, AFailureNamesWhereTheRunStoppedAndWhatTheDeviceSaid) {
    UpgradeRig rig(6 * 256);
    ASSERT_TRUE(rig.Ready());
    ASSERT_TRUE(rig.StartDevice({"--fault", "fail-at:3"}, false));
    const int code = rig.RunWizard(
        {"--port", rig.PortLink().string(), "--yes", "--json", "--time-scale", "0.05"},
        kWizardLimit);
    EXPECT_EQ(code, 3) << rig.Transcript();
    const Json record = RecordOf(rig.WizardOutput());
    ASSERT_TRUE(record.is_object()) << rig.WizardOutput();
    EXPECT_TRUE(FollowsSchema(record, rig.Folder()));
    EXPECT_EQ(record["result"], "failed-partial");
    EXPECT_EQ(record["exitCode"], 3);
    EXPECT_EQ(record["transfer"]["part"], "kernel");
    EXPECT_EQ(record["transfer"]["block"], 3);
    EXPECT_EQ(record["transfer"]["blockTotal"], 7);
    ASSERT_FALSE(TransferStatuses(record).empty());
    EXPECT_EQ(TransferStatuses(record).back(), -4444);
    EXPECT_EQ(record["message"], "Firmware Upgrade Failure (Error Code=-4444)");
    ASSERT_EQ(record["boxes"].size(), 1u);
    EXPECT_EQ(record["boxes"][0]["caption"], "Error");
    EXPECT_TRUE(rig.DeviceEndsCleanly(false));
}

// Standard output carries the record alone; the boxes and the progress go
// to standard error. A port that cannot be opened is named with the call
// that refused it.
TEST(CliRecord, JsonAloneOnStandardOutput) {
    UpgradeRig rig(256);
    ASSERT_TRUE(rig.Ready());
    ChildProcess wizard("/bin/sh", {"-c",
                                    std::string("\"$0\" --port /nonexistent/ttyNONE --yes --json "
                                                "--time-scale 0.05 --firmware-dir \"$1\" "
                                                "2>/dev/null"),
                                    TIDELOAD_CLI, rig.Folder().string()});
    EXPECT_EQ(wizard.Wait(kWizardLimit), 1);
    const Json record = Json::parse(wizard.Output(), nullptr, false);
    ASSERT_TRUE(record.is_object()) << wizard.Output();
    EXPECT_EQ(record["result"], "failed");
    EXPECT_EQ(record["exitCode"], 1);
    EXPECT_EQ(record["port"], "/nonexistent/ttyNONE");
    // The system call that failed, on what, and the system's own words.
    EXPECT_EQ(record["portError"]["call"], "open");
    EXPECT_EQ(record["portError"]["path"], "/nonexistent/ttyNONE");
    EXPECT_EQ(record["portError"]["text"], "No such file or directory");
    EXPECT_EQ(record["message"], "Serial port open error! Please check!     ");
    EXPECT_TRUE(FollowsSchema(record, rig.Folder()));
}

struct UsageCase {
    const char* legend;
    std::vector<std::string> arguments;
    const char* says;
};

TEST(CliRecord, UsageErrorsExitTwoAndSayWhatToDo) {
    const UsageCase cases[] = {
        {"no answer and standard input not a terminal",
         {"--port", "/dev/null"},
         "use --yes or --no"},
        {"no port", {"--yes"}, "--port or --auto is required"},
        {"unknown option", {"--port", "x", "--yes", "--colour"}, "--colour"},
        {"several ports without an answer",
         {"--port", "a", "--port", "b"},
         "several ports need the answer on the command line"},
        {"several ports and a log file",
         {"--port", "a", "--port", "b", "--yes", "--log", "f.txt"},
         "--log names a folder"},
        {"--all without --auto", {"--all", "--yes", "--port", "a"}, "--all goes with --auto"},
    };
    for (const UsageCase& c : cases) {
        ChildProcess wizard("/bin/sh", [&] {
            std::vector<std::string> all = {"-c", "\"$@\" </dev/null", "sh", TIDELOAD_CLI};
            all.insert(all.end(), c.arguments.begin(), c.arguments.end());
            return all;
        }());
        EXPECT_EQ(wizard.Wait(10s), 2) << c.legend << "\n" << wizard.Output();
        EXPECT_NE(wizard.Output().find(c.says), std::string::npos) << c.legend << "\n"
                                                                   << wizard.Output();
    }
}

TEST(CliRecord, VersionAndHelp) {
    ChildProcess version(TIDELOAD_CLI, {"--version"});
    EXPECT_EQ(version.Wait(10s), 0);
    EXPECT_EQ(version.Output(), "tideload-cli " TIDELOAD_VERSION "\n");
    ChildProcess help(TIDELOAD_CLI, {"--help"});
    EXPECT_EQ(help.Wait(10s), 0);
    for (const char* part : {"Exit codes:", "  3  failed or interrupted", "Examples:", "--json",
                             "--log", "--list-ports"}) {
        EXPECT_NE(help.Output().find(part), std::string::npos) << part;
    }
}

// Four transponders at once, one of which fails: the others finish byte for
// byte, each port gets its log, and the exit code is the worst of the runs.
TEST(CliRecord, FourPortsAtOnceOneFailing) {
    UpgradeRig rig(4 * 256);
    ASSERT_TRUE(rig.Ready());
    std::vector<std::unique_ptr<ChildProcess>> devices;
    std::vector<std::string> arguments;
    for (int i = 0; i < 4; ++i) {
        const auto folder = rig.Folder() / ("device-" + std::to_string(i));
        std::filesystem::create_directories(folder / "received");
        std::vector<std::string> device = {"--link",     (folder / "port").string(),
                                           "--save-dir", (folder / "received").string(),
                                           "--serial",   "ZK24A000" + std::to_string(i),
                                           "--quiet"};
        if (i == 2) {
            device.insert(device.end(), {"--fault", "fail-at:2"});
        } else {
            device.push_back("--exit-after-upgrade");
        }
        devices.push_back(std::make_unique<ChildProcess>(TIDELOAD_TIDESIM, device));
        ASSERT_TRUE(devices.back()->WaitForOutput("\n", 10s)) << devices.back()->Output();
        arguments.insert(arguments.end(), {"--port", (folder / "port").string()});
    }
    const auto logs = rig.Folder() / "logs";
    std::filesystem::create_directories(logs);
    arguments.insert(arguments.end(),
                     {"--yes", "--json", "--log", logs.string() + "/", "--time-scale", "0.05"});
    const int code = rig.RunWizard(arguments, 2 * kWizardLimit);
    const std::string output = rig.WizardOutput();
    EXPECT_EQ(code, 3) << output;

    const Json all = RecordOf(output, "{\"runs\":");
    ASSERT_TRUE(all.is_object()) << output;
    EXPECT_EQ(all["exitCode"], 3);
    ASSERT_EQ(all["runs"].size(), 4u);
    for (int i = 0; i < 4; ++i) {
        const Json& run = all["runs"][static_cast<std::size_t>(i)];
        const auto folder = rig.Folder() / ("device-" + std::to_string(i));
        EXPECT_EQ(run["port"], (folder / "port").string());
        EXPECT_EQ(run["readings"][0]["serialNumber"], "ZK24A000" + std::to_string(i));
        if (i == 2) {
            EXPECT_EQ(run["result"], "failed-partial");
            EXPECT_EQ(run["transfer"]["block"], 2);
        } else {
            EXPECT_EQ(run["result"], "finished") << output;
            EXPECT_EQ(ReadFile(folder / "received" / "kernel.sbin"),
                      ReadFile(rig.Folder() / "Bin" / "App_700.SBIN"));
            EXPECT_EQ(ReadFile(folder / "received" / "application.sbin"),
                      ReadFile(rig.Folder() / "Bin" / "App_702.SBIN"));
            EXPECT_EQ(devices[static_cast<std::size_t>(i)]->Wait(20s), 0);
        }
        EXPECT_NE(output.find((folder / "port").string() + " | "), std::string::npos)
            << "progress lines carry their port";
    }
    // The summary table: one row per port with its exit code.
    EXPECT_NE(output.find("failed, may hold a partial image: Firmware Upgrade Failure"),
              std::string::npos)
        << output;
    int logs_written = 0;
    for (const auto& entry : std::filesystem::directory_iterator(logs)) {
        const std::string text = ReadFile(entry.path());
        EXPECT_NE(text.find("< [STATIC DATA]"), std::string::npos) << entry.path();
        ++logs_written;
    }
    EXPECT_EQ(logs_written, 4);
}

}  // namespace
}  // namespace tideload::e2e
