// Runs the tidesim program itself: options, the printed path, the link,
// signals and the end after an upgrade.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sim_test_support.h"
#include "support/posix_child_process.h"
#include "support/posix_raw_mode.h"
#include "support/temp_folder.h"
#include "tidesim/chaos.h"
#include "tidesim/unique_fd.h"

namespace tideload::sim {
namespace {

using namespace std::chrono_literals;
using testing::DbgItem;

const std::string kProgram = std::string(TIDELOAD_BINARY_DIR) + "/tools/tidesim/tidesim";

// Reads what the fd gives until end of file or the time limit.
std::string ReadUntil(int fd, std::chrono::milliseconds limit, std::string_view stop = {}) {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (stop.empty() || text.find(stop) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) != 1) {
            break;
        }
        char buffer[1024];
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(count));
    }
    return text;
}

constexpr auto kApart = test::ChildProcess::Streams::Apart;

// The program's first line (the port's path) with its line end; empty when
// none came.
std::string FirstLine(test::ChildProcess& program) {
    program.WaitForOutput("\n", 5s);
    const std::string& output = program.Output();
    const std::size_t end = output.find('\n');
    return end == std::string::npos ? std::string() : output.substr(0, end + 1);
}

UniqueFd OpenPort(const std::string& path) {
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (fd.Valid()) {
        test::MakeRaw(fd.Get());
    }
    return fd;
}

void Write(int fd, std::string_view bytes) {
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

TEST(TidesimProgramTest, HelpNamesTheOptionsAndFaults) {
    test::ChildProcess program(kProgram, {"--help"}, kApart);
    EXPECT_EQ(program.Wait(5s), 0);
    const std::string& help = program.Output();
    for (const char* word : {"--link",
                             "--baud",
                             "--latency-ms",
                             "--save-dir",
                             "--exit-after-upgrade",
                             "--fault",
                             "stall:K",
                             "second-serial",
                             "fail-at:K",
                             "early-done",
                             "ack-with-sum",
                             "stray-after-yes",
                             "second-reading-differs",
                             "--restart-ms",
                             "--confirm-ms",
                             "--new-firmware",
                             "--new-kernel-bootloader",
                             "--new-display-bootloader",
                             "--flip",
                             "--drop",
                             "--seed",
                             "dup-ack:K",
                             "reboot:K",
                             "partial-line:K",
                             "prog-delay:S",
                             "fail-between",
                             "keeps-old-version",
                             "reboot-programming",
                             "--chaos",
                             "--chaos-level",
                             "--chaos-time-scale",
                             "--chaos-blocks",
                             "--chaos-record",
                             "programming-overrun",
                             "busy-channel"}) {
        EXPECT_NE(help.find(word), std::string::npos) << word;
    }
}

TEST(TidesimProgramTest, RefusesBadOptionsWithAReason) {
    struct Case {
        std::vector<std::string> arguments;
        const char* said;
    };
    const Case cases[] = {
        {{"--fault", "stal:3"}, "unknown fault \"stal:3\""},
        {{"--language", "1,2"}, "language"},
        {{"--letter", "cc"}, "--letter"},
        {{"--save-dir", "/nonexistent/folder"}, "not a folder"},
        {{"--class-digit", "12"}, "class-digit"},
        {{"--flip", "0.7", "--drop", "0.5"}, "together at most 1"},
        {{"--fault", "prog-delay:x"}, "prog-delay: needs seconds"},
        {{"--new-firmware", "V$1"}, "new firmware"},
        {{"--chaos-level", "2"}, "--chaos-level requires --chaos"},
        {{"--chaos", "1", "--chaos-level", "4"}, "--chaos-level 4: 0 (gentle) to 3 (brutal)"},
        {{"--chaos", "1", "--chaos-time-scale", "0"}, "--chaos-time-scale 0: from 0.001"},
        {{"--chaos-record", "/nonexistent/folder/run.json"}, "/nonexistent/folder is not a folder"},
    };
    for (const Case& c : cases) {
        test::ChildProcess program(kProgram, c.arguments, kApart);
        EXPECT_EQ(program.Wait(5s), 2) << c.said;
        const std::string& errors = program.Errors();
        EXPECT_NE(errors.find(c.said), std::string::npos) << errors;
    }
}

TEST(TidesimProgramTest, PrintsThePortAnswersAndEndsCleanlyOnSigterm) {
    const std::string link = "/tmp/tidesim-program-" + std::to_string(::getpid());
    test::ChildProcess program(
        kProgram,
        {"--link", link, "--quiet", "--traffic-ms", "0", "--serial", "XY42", "--class-digit", "1",
         "--language", "1,2,3,7", "--firmware", "V9.9"},
        kApart);
    const std::string path = FirstLine(program);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(std::filesystem::read_symlink(link).string() + "\n", path);
    UniqueFd port = OpenPort(link);
    ASSERT_TRUE(port.Valid());
    Write(port.Get(), testing::DeviceInformationRequest(16));
    const std::string block = ReadUntil(port.Get(), 5s, "[DEVICE DATA END]\r\n");
    EXPECT_NE(block.find("Firmware V9.9\r\nS/N:(XY42)\r\n[ClassA]=1\r\n[MKD]Language=1,2,3,7\r\n"),
              std::string::npos)
        << block;
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(5s), 0);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
}

TEST(TidesimProgramTest, SavesTheImagesAndEndsAfterTheUpgrade) {
    const test::TempFolder saved_images("tidesim-program-save-");
    ASSERT_FALSE(saved_images.Path().empty());
    const std::string folder = saved_images.Path().string();
    test::ChildProcess program(
        kProgram,
        {"--quiet", "--short-dbg", "--save-dir", folder, "--exit-after-upgrade", "--restart-ms",
         "300", "--new-firmware", "V7.7.7"},
        kApart);
    const std::string path = FirstLine(program);
    UniqueFd port = OpenPort(path.substr(0, path.size() - 1));
    ASSERT_TRUE(port.Valid());
    const auto kernel = testing::TestImage(600, 41);
    const auto application = testing::TestImage(300, 42);
    // Everything the device said, and how far the host has looked at it.
    std::string received;
    std::size_t seen = 0;
    const auto expect = [&](const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (received.find(text, seen) == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            received += ReadUntil(port.Get(), 100ms, "\n");
        }
        const std::size_t at = received.find(text, seen);
        ASSERT_NE(at, std::string::npos) << text << " not in " << received.substr(seen);
        seen = at + text.size();
    };
    for (const auto& [part, image] : {std::pair{1, &kernel}, std::pair{2, &application}}) {
        Write(port.Get(), DbgItem(107, part));
        expect("$PDBG,107," + std::to_string(part) + ",");
        for (int i = 0; i < 5; ++i) {
            Write(port.Get(), DbgItem(103, static_cast<int>(testing::BlockCount(*image))));
        }
        expect("$PDBG,104,0,");
        for (std::size_t b = 0; b < testing::BlockCount(*image); ++b) {
            const auto block = testing::Block(*image, b);
            Write(port.Get(),
                  std::string_view(reinterpret_cast<const char*>(block.data()), block.size()));
            expect("$PDBG,104," + std::to_string(b + 1) + ",");
        }
        expect("$PDBG,104,-8889,");
        Write(port.Get(), testing::ByteSumSentence(testing::DataSum(*image)));
        expect("$PDBG,104,-8888,");
    }
    // The device restarts (a request then is lost) and names its new version.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (received.find("[DEVICE DATA END]\r\n", seen) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        Write(port.Get(), testing::DeviceInformationRequest(16));
        received += ReadUntil(port.Get(), 200ms, "[DEVICE DATA END]\r\n");
    }
    expect("Firmware V7.7.7\r\n");
    EXPECT_EQ(program.Wait(5s), 0) << "ends by itself once the host has read the new identity";
    for (const auto& [name, image] :
         {std::pair{"kernel.sbin", &kernel}, std::pair{"application.sbin", &application}}) {
        std::ifstream file(folder + "/" + name, std::ios::binary);
        const std::vector<std::uint8_t> saved{std::istreambuf_iterator<char>(file),
                                              std::istreambuf_iterator<char>()};
        EXPECT_EQ(saved, *image) << name;
    }
}

TEST(TidesimProgramTest, EndsAfterTheUpgradeWhenTheHostNeverAsksWhoItIs) {
    test::ChildProcess program(kProgram,
                               {"--quiet", "--traffic-ms", "0", "--exit-after-upgrade",
                                "--restart-ms", "100", "--confirm-ms", "400"},
                               kApart);
    const std::string path = FirstLine(program);
    UniqueFd port = OpenPort(path.substr(0, path.size() - 1));
    ASSERT_TRUE(port.Valid());
    const auto image = testing::TestImage(10, 43);
    Write(port.Get(), DbgItem(107, 2));
    for (int i = 0; i < 5; ++i) {
        Write(port.Get(), DbgItem(103, 2));
    }
    for (std::size_t b = 0; b < 2; ++b) {
        const auto block = testing::Block(image, b);
        Write(port.Get(),
              std::string_view(reinterpret_cast<const char*>(block.data()), block.size()));
    }
    ASSERT_NE(ReadUntil(port.Get(), 5s, "$PQXN,C,DBG,104,-8889,").find("-8889"), std::string::npos);
    Write(port.Get(), testing::ByteSumSentence(testing::DataSum(image)));
    ASSERT_NE(ReadUntil(port.Get(), 5s, "$PQXN,C,DBG,104,-8888,").find("-8888"), std::string::npos);
    EXPECT_EQ(program.Wait(3s), 0) << "ends on its own within restart and wait";
}

// A fresh path for a record, removed with the test.
class RecordFile {
  public:
    std::string Path() const { return (folder_.Path() / "run.json").string(); }
    nlohmann::json Read() const {
        std::ifstream file(Path());
        return nlohmann::json::parse(file, nullptr, false);
    }
    // Only the record itself: its temporary file is gone.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.Path())) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

  private:
    test::TempFolder folder_{"tidesim-record-"};
};

TEST(TidesimProgramTest, WritesTheChaosRecordWhenStoppedBySignal) {
    struct Case {
        const char* legend;
        int signal;
    };
    const Case cases[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}};
    for (const Case& c : cases) {
        RecordFile record;
        test::ChildProcess program(kProgram,
                                   {"--quiet", "--chaos", "7", "--chaos-level", "3",
                                    "--chaos-time-scale", "0.05", "--chaos-record", record.Path()},
                                   kApart);
        ASSERT_FALSE(FirstLine(program).empty()) << c.legend;
        program.Signal(c.signal);
        EXPECT_EQ(program.Wait(5s), 0) << c.legend;
        const nlohmann::json json = record.Read();
        ASSERT_TRUE(json.is_object()) << c.legend;
        EXPECT_EQ(record.Names(), std::vector<std::string>{"run.json"}) << c.legend;
        EXPECT_EQ(json["seed"], 7) << c.legend;
        EXPECT_EQ(json["level"], 3) << c.legend;
        EXPECT_EQ(json["end"], "stopped") << c.legend;
        EXPECT_EQ(json["parts"], nlohmann::json::array()) << c.legend;
        // The record names what the seed draws.
        DeviceConfig config;
        NoiseConfig noise;
        nlohmann::json drew = nlohmann::json::object();
        for (const ChaosChoice& choice :
             DrawChaos(ChaosSettings{.seed = 7, .level = 3, .time_scale = 0.05}, config, noise)) {
            drew[std::string(choice.trouble)] = choice.detail;
        }
        EXPECT_FALSE(drew.empty());
        EXPECT_EQ(json["drew"], drew) << c.legend;
    }
}

TEST(TidesimProgramTest, TheRecordSaysHowFarTheTransferCame) {
    struct Case {
        const char* legend;
        std::vector<std::string> arguments;
        bool stop_by_signal;
        int blocks_received;
        std::uint64_t block_bytes;
        bool hung_up;
        const char* end;
    };
    const Case cases[] = {
        {"stopped after two blocks", {}, true, 2, 2 * 263, false, "stopped"},
        {"hung up when block 2 arrives",
         {"--fault", "hangup:2"},
         false,
         1,
         2 * 263,
         true,
         "hung-up"},
    };
    const auto image = testing::TestImage(700, 44);  // 3 data blocks + end block
    for (const Case& c : cases) {
        RecordFile record;
        std::vector<std::string> arguments = {"--quiet", "--traffic-ms", "0", "--chaos-record",
                                              record.Path()};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        test::ChildProcess program(kProgram, arguments, kApart);
        const std::string path = FirstLine(program);
        UniqueFd port = OpenPort(path.substr(0, path.size() - 1));
        ASSERT_TRUE(port.Valid()) << c.legend;
        Write(port.Get(), DbgItem(107, 1));
        for (int i = 0; i < 5; ++i) {
            Write(port.Get(), DbgItem(103, 4));
        }
        ASSERT_NE(ReadUntil(port.Get(), 5s, "$PQXN,C,DBG,104,0,").find("104,0,"), std::string::npos)
            << c.legend;
        for (std::size_t b = 0; b < 2; ++b) {
            const auto block = testing::Block(image, b);
            Write(port.Get(),
                  std::string_view(reinterpret_cast<const char*>(block.data()), block.size()));
        }
        if (c.stop_by_signal) {
            ASSERT_NE(ReadUntil(port.Get(), 5s, "$PQXN,C,DBG,104,2,").find("104,2,"),
                      std::string::npos)
                << c.legend;
            program.Signal(SIGTERM);
        }
        EXPECT_EQ(program.Wait(5s), 0) << c.legend;
        const nlohmann::json json = record.Read();
        ASSERT_TRUE(json.is_object()) << c.legend;
        EXPECT_TRUE(json["seed"].is_null()) << c.legend;
        EXPECT_TRUE(json["level"].is_null()) << c.legend;
        ASSERT_EQ(json["parts"].size(), 1u) << c.legend;
        const nlohmann::json& part = json["parts"][0];
        EXPECT_EQ(part["part"], 1) << c.legend;
        EXPECT_EQ(part["blocks_announced"], 4) << c.legend;
        EXPECT_EQ(part["blocks_received"], c.blocks_received) << c.legend;
        EXPECT_EQ(part["block_bytes_received"], c.block_bytes) << c.legend;
        EXPECT_EQ(part["image_complete"], false) << c.legend;
        EXPECT_EQ(part["programmed_after_sum"], false) << c.legend;
        EXPECT_EQ(json["hung_up"], c.hung_up) << c.legend;
        EXPECT_EQ(json["end"], c.end) << c.legend;
    }
}

}  // namespace
}  // namespace tideload::sim
