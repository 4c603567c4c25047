#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/temp_folder.h"

namespace tideload {
namespace {

const std::string kSample = std::string(TIDELOAD_TEST_DATA) + "/nmeadump_sample.log";
const std::string kExpected = std::string(TIDELOAD_TEST_DATA) + "/nmeadump_sample.expected.jsonl";
const std::string kTagsSchema =
    std::string(TIDELOAD_TEST_DATA) + "/../../docs/nmeadump/tags.schema.json";

struct ToolRun {
    int status;
    std::vector<std::string> lines;  // standard output
    std::string errors;              // standard error
};

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) {
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> FileLines(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return SplitLines(text.str());
}

// Runs nmeadump with the arguments (a shell fragment, redirections allowed).
ToolRun Nmeadump(const std::string& arguments) {
    const std::filesystem::path errorsFile = std::filesystem::temp_directory_path() /
                                             ("nmeadump_test_errors_" + std::to_string(::getpid()));
    const std::string command =
        "'" + std::string(NMEADUMP_BINARY) + "' " + arguments + " 2>'" + errorsFile.string() + "'";
    ToolRun run{-1, {}, {}};
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "popen " << command;
        return run;
    }
    std::string output;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        output.append(buffer, got);
    }
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.lines = SplitLines(output);
    for (const std::string& line : FileLines(errorsFile.string())) {
        run.errors += line + "\n";
    }
    std::filesystem::remove(errorsFile);
    return run;
}

TEST(NmeadumpTest, SampleLogGivesTheExpectedObjects) {
    const ToolRun run = Nmeadump("'" + kSample + "'");
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<std::string> expected = FileLines(kExpected);
    ASSERT_EQ(run.lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(run.lines[i], expected[i]) << "output line " << i + 1;
    }
}

TEST(NmeadumpTest, StandardInputGivesTheSameObjectsAsTheFile) {
    const ToolRun fromFile = Nmeadump("'" + kSample + "'");
    const ToolRun fromInput = Nmeadump("< '" + kSample + "'");
    const ToolRun fromDash = Nmeadump("- < '" + kSample + "'");
    ASSERT_EQ(fromInput.status, 0) << fromInput.errors;
    EXPECT_EQ(fromInput.lines, fromFile.lines);
    EXPECT_EQ(fromDash.lines, fromFile.lines);
}

TEST(NmeadumpTest, EveryInputLineGivesOneObjectNumberedAfterIt) {
    const ToolRun run = Nmeadump("'" + kSample + "'");
    ASSERT_EQ(run.lines.size(), FileLines(kSample).size());
    for (std::size_t i = 0; i < run.lines.size(); ++i) {
        const auto object = nlohmann::json::parse(run.lines[i]);
        EXPECT_EQ(object.at("line"), i + 1);
        EXPECT_TRUE(object.at("decoded").is_boolean());
        EXPECT_TRUE(object.at("result").is_string());
    }
}

// The target table after the sample: what the three stations and own ship
// sent, and which sentences were counted.
TEST(NmeadumpTest, TargetTableHoldsTheStationsOfTheSample) {
    const ToolRun run = Nmeadump("--targets '" + kSample + "'");
    ASSERT_EQ(run.status, 0) << run.errors;
    std::vector<nlohmann::json> targets;
    for (const std::string& line : run.lines) {
        const auto object = nlohmann::json::parse(line);
        if (object.contains("target")) {
            targets.push_back(object);
        }
    }
    ASSERT_EQ(targets.size(), 3U);

    EXPECT_EQ(targets[0].at("target"), 0);
    EXPECT_EQ(targets[0].at("mmsi"), 211999999) << "own ship from the VDO";
    EXPECT_EQ(targets[0].at("vdoCount"), 1);
    EXPECT_EQ(targets[0].at("vdmCount"), 0);

    EXPECT_EQ(targets[1].at("mmsi"), 211000001);
    EXPECT_EQ(targets[1].at("category"), 3);
    EXPECT_EQ(targets[1].at("vdmCount"), 3)
        << "the type 1 reports (one of 167 bits) and the type 5 message";
    EXPECT_EQ(targets[1].at("shipName"), "NMEA TEST VESSEL");
    EXPECT_EQ(targets[1].at("callSign"), "TEST7");
    EXPECT_EQ(targets[1].at("destination"), "KIEL");
    EXPECT_EQ(targets[1].at("dimensions").at("toBow"), 100);
    EXPECT_EQ(targets[1].at("dimensions").at("toStarboard"), 12);

    EXPECT_EQ(targets[2].at("mmsi"), 211000002);
    EXPECT_EQ(targets[2].at("category"), 4) << "class B";
    EXPECT_EQ(targets[2].at("vdmCount"), 0) << "its channel field was empty";
    EXPECT_DOUBLE_EQ(targets[2].at("speedKnots").get<double>(), 5.5);
}

// A log read today still says when its stations were heard: the RMC's date
// and time, the latest the sample gives before its AIS messages.
TEST(NmeadumpTest, TargetTimesOfTheSampleAreTheLogsOwn) {
    const ToolRun run = Nmeadump("--targets '" + kSample + "'");
    ASSERT_EQ(run.status, 0) << run.errors;
    const nlohmann::json date = {{"year", 2026}, {"month", 12}, {"day", 15}};
    const nlohmann::json time = {{"hour", 10}, {"minute", 15}, {"second", 30}, {"hundredths", 25}};
    int targets = 0;
    for (const std::string& line : run.lines) {
        const auto object = nlohmann::json::parse(line);
        if (!object.contains("target")) {
            continue;
        }
        ++targets;
        EXPECT_EQ(object.at("firstSeenDate"), date) << line;
        EXPECT_EQ(object.at("firstSeenTime"), time) << line;
        EXPECT_EQ(object.at("lastSeenDate"), date) << line;
        EXPECT_EQ(object.at("lastSeenTime"), time) << line;
    }
    EXPECT_EQ(targets, 3);
}

// Runs python3 with jsonschema's draft-07 validator over a JSON array of
// objects; its output is one "valid" or "invalid" per object.
std::vector<std::string> SchemaVerdicts(const nlohmann::json& objects) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("nmeadump_test_tags_" + std::to_string(::getpid()) + ".json");
    std::ofstream(file) << objects.dump();
    const std::string command =
        "python3 -c 'import json, sys, jsonschema\n"
        "schema = json.load(open(sys.argv[1]))\n"
        "jsonschema.Draft7Validator.check_schema(schema)\n"
        "validator = jsonschema.Draft7Validator(schema)\n"
        "for o in json.load(open(sys.argv[2])):\n"
        "    print(\"valid\" if validator.is_valid(o) else \"invalid\")\n' '" +
        kTagsSchema + "' '" + file.string() + "' 2>&1";
    std::vector<std::string> verdicts;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, pipe) != nullptr) {
            verdicts.push_back(std::string(line).substr(0, std::strcspn(line, "\n")));
        }
        pclose(pipe);
    }
    std::filesystem::remove(file);
    return verdicts;
}

TEST(NmeadumpTest, TagsOfTheSampleFollowTheirSchema) {
    const ToolRun run = Nmeadump("'" + kSample + "'");
    ASSERT_EQ(run.status, 0) << run.errors;
    nlohmann::json tags = nlohmann::json::array();
    for (const std::string& line : run.lines) {
        const auto object = nlohmann::json::parse(line);
        if (object.contains("tags")) {
            tags.push_back(object.at("tags"));
        }
    }
    ASSERT_EQ(tags.size(), 3U) << "the tag blocks of the sample that were read";
    // And what the schema must turn down, so that it is known to check.
    const nlohmann::json wrong = {
        {{"time", "1700000000"}},
        {{"source", "ABCDEFGHIJKLMNOP"}},
        {{"group", {{"sentence", 0}, {"total", 2}, {"id", 1}}}},
        {{"group", {{"sentence", 1}, {"total", 2}}}},
        {{"lineCount", -1}},
        {{"text", "a tag this program does not write"}},
    };
    const std::vector<std::string> verdicts = SchemaVerdicts([&] {
        nlohmann::json all = tags;
        all.insert(all.end(), wrong.begin(), wrong.end());
        return all;
    }());
    ASSERT_EQ(verdicts.size(), tags.size() + wrong.size()) << ::testing::PrintToString(verdicts);
    for (std::size_t i = 0; i < verdicts.size(); ++i) {
        const bool ours = i < tags.size();
        EXPECT_EQ(verdicts[i], ours ? "valid" : "invalid")
            << (ours ? tags[i] : wrong[i - tags.size()]).dump();
    }
}

TEST(NmeadumpTest, WithoutTargetsOptionOnlyLinesAreWritten) {
    const ToolRun run = Nmeadump("'" + kSample + "'");
    for (const std::string& line : run.lines) {
        EXPECT_FALSE(nlohmann::json::parse(line).contains("target")) << line;
    }
}

TEST(NmeadumpTest, MissingLogIsAnErrorNamingTheFile) {
    const ToolRun run = Nmeadump("/nonexistent/nmeadump.log");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.lines.empty());
    EXPECT_NE(run.errors.find("open /nonexistent/nmeadump.log: No such file or directory"),
              std::string::npos)
        << run.errors;
}

// A log that cannot be read is an error that names it and says why, rather
// than a run that ends well with nothing written.
TEST(NmeadumpTest, UnreadableLogIsAnErrorNamingThePathAndTheReason) {
    test::TempFolder folder("nmeadump-test-");
    folder.Write("write-only.log", "$GPRMC*00\n");
    const std::string writeOnly = (folder.Path() / "write-only.log").string();
    std::filesystem::permissions(writeOnly, std::filesystem::perms::owner_write);
    struct Case {
        const char* legend;
        std::string path;
        std::string error;
        bool skip;
    };
    const Case cases[] = {
        {"a folder", folder.Path().string(), "read " + folder.Path().string() + ": Is a directory",
         false},
        // Root reads a file without read permission all the same.
        {"a file without read permission", writeOnly, "open " + writeOnly + ": Permission denied",
         ::geteuid() == 0},
        // Write-only even for root.
        {"a kernel setting that can only be written", "/proc/sys/vm/drop_caches",
         "open /proc/sys/vm/drop_caches: Permission denied",
         !std::filesystem::exists("/proc/sys/vm/drop_caches")},
        // Opens, then its first read fails (address 0 is not mapped).
        {"a file whose reading fails", "/proc/self/mem", "read /proc/self/mem: Input/output error",
         !std::filesystem::exists("/proc/self/mem")},
    };
    for (const Case& c : cases) {
        if (c.skip) {
            continue;
        }
        for (const char* targets : {"", "--targets "}) {
            const ToolRun run = Nmeadump(targets + ("'" + c.path + "'"));
            EXPECT_EQ(run.status, 1) << c.legend;
            EXPECT_TRUE(run.lines.empty()) << c.legend;
            EXPECT_NE(run.errors.find("nmeadump: " + c.error), std::string::npos)
                << c.legend << ": " << run.errors;
        }
    }
}

// Live sources: one at a time, never with a log, and what only they use
// needs one of them. Each refusal names what is wrong before anything opens.
TEST(NmeadumpTest, LiveOptionsThatDoNotFitAreUsageErrors) {
    struct Case {
        const char* legend;
        const char* arguments;
        const char* error;
    };
    const Case cases[] = {
        {"two live sources", "--tcp 127.0.0.1:10110 --udp 0", "--tcp and --udp clash"},
        {"a log and a live source", "a.log --port ttyUSB0", "the log a.log and --port clash"},
        {"a rate without a port", "--udp 0 --baud 9600", "--baud applies to --port only"},
        {"a rate the port does not offer", "--port ttyUSB0 --baud 12345",
         "--baud 12345: not a rate of the serial port; it offers 110, 300"},
        {"periodic targets of a log", "--targets-every 5 a.log",
         "--targets-every needs a live source"},
        {"a broker for a log", "--mqtt mqtt://localhost/ais a.log", "--mqtt needs a live source"},
        {"a broker URL of another scheme", "--udp 0 --mqtt http://localhost/ais",
         "--mqtt http://localhost/ais: scheme \"http\" is not mqtt"},
        {"a broker URL without a topic", "--udp 0 --mqtt mqtt://localhost:1883",
         "the topic is empty"},
        {"a feed without a port", "--tcp localhost", "--tcp localhost: \"localhost\" has no port"},
        {"a UDP port out of range", "--udp 70000", "--udp 70000: port \"70000\" is not a number"},
        {"a period of 0 s", "--udp 0 --targets-every 0", "--targets-every"},
    };
    for (const Case& c : cases) {
        const ToolRun run = Nmeadump(c.arguments);
        EXPECT_EQ(run.status, 2) << c.legend << ": " << run.errors;
        EXPECT_TRUE(run.lines.empty()) << c.legend;
        EXPECT_NE(run.errors.find(c.error), std::string::npos) << c.legend << ": " << run.errors;
    }
}

TEST(NmeadumpTest, AFullOutputIsAnErrorNamingTheWrite) {
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "/dev/full absent";
    }
    const ToolRun run = Nmeadump("'" + kSample + "' > /dev/full");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("write standard output: No space left on device"), std::string::npos)
        << run.errors;
}

TEST(NmeadumpTest, HelpDescribesTheOutput) {
    const ToolRun run = Nmeadump("--help");
    EXPECT_EQ(run.status, 0);
    std::string text;
    for (const std::string& line : run.lines) {
        text += line + "\n";
    }
    EXPECT_NE(text.find("--targets"), std::string::npos);
    EXPECT_NE(text.find("skipped"), std::string::npos);
    EXPECT_NE(text.find("\"tags\""), std::string::npos);
}

// A log that is not text: bytes outside UTF-8 and NUL characters still give
// one valid JSON object per line.
TEST(NmeadumpTest, BinaryBytesGiveValidObjects) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("nmeadump_test_binary_" + std::to_string(::getpid()) + ".log");
    {
        std::ofstream file(path, std::ios::binary);
        file << "$GP\xff\xfe,1*00\n";
        file.write("!AI\0VDM\n", 8);
        file << "$\x80\x81\x82*03\r\n";
    }
    const ToolRun run = Nmeadump("'" + path.string() + "'");
    std::filesystem::remove(path);
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_EQ(run.lines.size(), 3U);
    for (const std::string& line : run.lines) {
        const auto object = nlohmann::json::parse(line);
        EXPECT_EQ(object.at("result"), "refused") << line;
        EXPECT_TRUE(object.contains("reason")) << line;
    }
}

TEST(NmeadumpTest, CorpusLogGivesOneObjectPerLine) {
    const std::string corpus = std::string(TIDELOAD_CORPUS) + "/gpsd-sample.aivdm";
    if (!std::filesystem::exists(corpus)) {
        GTEST_SKIP() << corpus << " absent";
    }
    const ToolRun run = Nmeadump("'" + corpus + "'");
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<std::string> input = FileLines(corpus);
    ASSERT_EQ(run.lines.size(), input.size());
    std::size_t decodedMessages = 0;
    for (std::size_t i = 0; i < run.lines.size(); ++i) {
        const auto object = nlohmann::json::parse(run.lines[i]);
        ASSERT_EQ(object.at("line"), i + 1);
        decodedMessages += object.contains("ais") ? 1 : 0;
    }
    EXPECT_GT(decodedMessages, 0U);
}

}  // namespace
}  // namespace tideload
