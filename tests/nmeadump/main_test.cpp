#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tideload {
namespace {

const std::string kSample = std::string(TIDELOAD_TEST_DATA) + "/nmeadump_sample.log";
const std::string kExpected = std::string(TIDELOAD_TEST_DATA) + "/nmeadump_sample.expected.jsonl";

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
