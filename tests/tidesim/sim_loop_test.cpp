#include "tidesim/sim_loop.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "sim_test_support.h"
#include "support/posix_raw_mode.h"
#include "support/temp_folder.h"
#include "tidesim/image_saver.h"

namespace tideload::sim {
namespace {

using namespace std::chrono_literals;
using testing::DbgItem;

class SavingObserver : public DeviceObserver {
  public:
    explicit SavingObserver(std::string folder) : folder_(std::move(folder)) {}
    void Log(std::string_view line) override { log_.emplace_back(line); }
    void ImageReceived(int part, std::span<const std::uint8_t> image) override {
        std::string error;
        EXPECT_TRUE(SaveImage(folder_, part, image, error)) << error;
    }
    // Read only once the loop's thread has ended.
    const std::vector<std::string>& Lines() const { return log_; }

  private:
    std::string folder_;
    std::vector<std::string> log_;
};

// The simulator's loop on its own thread, on a fresh pseudo-terminal.
class RunningSimulator {
  public:
    RunningSimulator(DeviceConfig config, LoopOptions options, std::string save_folder)
        : observer_(std::move(save_folder)), stop_(::eventfd(0, EFD_CLOEXEC)) {
        std::string error;
        link_ = PtyLink::Open(error);
        EXPECT_TRUE(link_) << error;
        model_ = std::make_unique<DeviceModel>(config, observer_, SteadyClock::now(),
                                               std::time(nullptr));
        loop_ = std::make_unique<SimLoop>(*model_, *link_, options, observer_);
        path_ = link_->SlavePath();
        thread_ = std::thread([this] {
            end_ = loop_->Run(stop_.Get());
            finished_ = true;
        });
    }
    ~RunningSimulator() { Stop(); }
    RunningSimulator(const RunningSimulator&) = delete;
    RunningSimulator& operator=(const RunningSimulator&) = delete;

    const std::string& Path() const { return path_; }
    // The loop's log, once it has ended (after Join).
    const std::vector<std::string>& Log() const { return observer_.Lines(); }
    bool Finished() const { return finished_; }
    // Waits up to limit for the loop to end by itself, then stops it.
    SimLoop::End Join(std::chrono::milliseconds limit) {
        const auto deadline = SteadyClock::now() + limit;
        while (!finished_ && SteadyClock::now() < deadline) {
            std::this_thread::sleep_for(5ms);
        }
        Stop();
        return end_;
    }

  private:
    void Stop() {
        if (thread_.joinable()) {
            const std::uint64_t one = 1;
            EXPECT_EQ(::write(stop_.Get(), &one, sizeof one), 8);
            thread_.join();
        }
    }

    SavingObserver observer_;
    UniqueFd stop_;
    std::optional<PtyLink> link_;
    std::unique_ptr<DeviceModel> model_;
    std::unique_ptr<SimLoop> loop_;
    std::string path_;
    std::thread thread_;
    std::atomic<SimLoop::End> end_{SimLoop::End::LinkError};
    std::atomic<bool> finished_{false};
};

// The host's side of the port: raw, with line reading under a time limit.
class Host {
  public:
    explicit Host(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY)) {
        EXPECT_TRUE(fd_.Valid()) << path;
        test::MakeRaw(fd_.Get());
    }

    void Write(std::string_view bytes) {
        ASSERT_EQ(::write(fd_.Get(), bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
    }
    void Write(std::span<const std::uint8_t> bytes) {
        Write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }

    // The next line with its CR LF; empty on time-out or when the port hung up.
    std::string ReadLine(std::chrono::milliseconds limit = 3s) {
        const auto deadline = SteadyClock::now() + limit;
        while (true) {
            const std::size_t end = pending_.find('\n');
            if (end != std::string::npos) {
                std::string line = pending_.substr(0, end + 1);
                pending_.erase(0, end + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - SteadyClock::now());
            pollfd p{fd_.Get(), POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) != 1) {
                return {};
            }
            char buffer[512];
            const ssize_t count = ::read(fd_.Get(), buffer, sizeof buffer);
            if (count <= 0) {
                hung_up_ = true;
                return {};
            }
            pending_.append(buffer, static_cast<std::size_t>(count));
        }
    }

    // The value of the next DBG item 104 (other lines are skipped); -99999 if none came.
    int Status(std::chrono::milliseconds limit = 3s) {
        for (std::string line = ReadLine(limit); !line.empty(); line = ReadLine(limit)) {
            int value = 0;
            if (std::sscanf(line.c_str(), "$PQXN,C,DBG,104,%d,", &value) == 1) {
                return value;
            }
        }
        return -99999;
    }

    // Skips lines up to one starting with prefix; returns it (empty if none
    // came within limit).
    std::string LineStartingWith(std::string_view prefix, std::chrono::milliseconds limit = 3s) {
        const auto deadline = SteadyClock::now() + limit;
        while (true) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - SteadyClock::now());
            const std::string line = left.count() > 0 ? ReadLine(left) : std::string();
            if (line.empty() || line.starts_with(prefix)) {
                return line;
            }
        }
    }

    bool HungUp() const { return hung_up_; }

  private:
    UniqueFd fd_;
    std::string pending_;
    bool hung_up_ = false;
};

class SimLoopTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_FALSE(folder_.empty()); }

    std::vector<std::uint8_t> Saved(const char* name) {
        std::ifstream file(folder_ + "/" + name, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    // Sends one part as the wizard does and checks every status on the way.
    void UpgradePart(Host& host, int part, const std::vector<std::uint8_t>& image) {
        host.Write(DbgItem(107, part));
        char reply[32];
        std::snprintf(reply, sizeof reply, "$PQXN,C,DBG,107,%d,", part);
        ASSERT_NE(host.LineStartingWith(reply), "") << "part " << part;
        const int total = static_cast<int>(testing::BlockCount(image));
        for (int i = 0; i < 5; ++i) {
            host.Write(DbgItem(103, total));
        }
        ASSERT_EQ(host.Status(), 0);
        for (int k = 0; k < total; ++k) {
            host.Write(testing::Block(image, static_cast<std::size_t>(k)));
            ASSERT_EQ(host.Status(), k + 1) << "part " << part;
        }
        ASSERT_EQ(host.Status(), -8889);
        host.Write(testing::ByteSumSentence(testing::DataSum(image)));
        ASSERT_EQ(host.Status(), -8888);
    }

    const test::TempFolder saved_{"tidesim-loop-"};
    const std::string folder_ = saved_.Path().string();
};

TEST_F(SimLoopTest, FullUpgradeOverAPseudoTerminal) {
    DeviceConfig config;
    config.traffic.interval_ms = 200;  // plenty of traffic around the replies
    config.traffic.targets = 2;
    LoopOptions options;
    options.exit_after_upgrade = true;
    options.confirm_wait = 60s;
    RunningSimulator simulator(config, options, folder_);
    Host host(simulator.Path());

    host.Write(testing::DeviceInformationRequest(16));
    ASSERT_NE(host.LineStartingWith("[STATIC DATA]"), "");
    std::vector<std::string> block;
    for (std::string line = host.ReadLine(); !line.empty(); line = host.ReadLine()) {
        block.push_back(line);
        if (line == "[DEVICE DATA END]\r\n") {
            break;
        }
    }
    ASSERT_EQ(block.size(), 11u) << "the lines after [STATIC DATA]";
    EXPECT_EQ(block[1], "S/N:(ZK24A0137)\r\n");
    for (const std::string& line : block) {
        EXPECT_EQ(line.find_first_of("$!"), std::string::npos) << "traffic inside the block";
    }

    const auto kernel = testing::TestImage(5000, 31);
    const auto application = testing::TestImage(2000, 32);
    UpgradePart(host, 1, kernel);
    UpgradePart(host, 2, application);

    // The device restarts (for a second): a request at once is lost.
    const std::string request = testing::DeviceInformationRequest(16);
    host.Write(request);
    EXPECT_EQ(host.LineStartingWith("[STATIC DATA]", 500ms), "") << "answered while restarting";
    std::string firmware;
    for (int attempt = 0; attempt < 10 && firmware.empty(); ++attempt) {
        host.Write(request);
        if (!host.LineStartingWith("[STATIC DATA]", 500ms).empty()) {
            firmware = host.ReadLine();
        }
    }
    EXPECT_EQ(firmware, "Firmware V2.4.1\r\n");

    // Ends once that answer is read, long before the wait for it is over.
    EXPECT_EQ(simulator.Join(5s), SimLoop::End::UpgradeComplete);
    EXPECT_EQ(Saved("kernel.sbin"), kernel);
    EXPECT_EQ(Saved("application.sbin"), application);
}

// With a reply latency the device's last answer is still on its way when the
// upgrade is complete; the simulator must not end before it has left, even
// with no restart and no wait for the host to ask.
TEST_F(SimLoopTest, DelayedLastReplyLeavesBeforeTheEnd) {
    DeviceConfig config;
    config.traffic.interval_ms = 0;
    config.latency = 300ms;
    config.restart_time = 0ms;
    LoopOptions options;
    options.exit_after_upgrade = true;
    options.confirm_wait = 0ms;
    RunningSimulator simulator(config, options, folder_);
    Host host(simulator.Path());

    const auto image = testing::TestImage(600, 41);
    UpgradePart(host, 1, image);
    UpgradePart(host, 2, image);
    EXPECT_EQ(simulator.Join(5s), SimLoop::End::UpgradeUnconfirmed);
}

TEST_F(SimLoopTest, PacedLinkTakesAtLeastTheUartTime) {
    DeviceConfig config;
    config.traffic.interval_ms = 0;
    LoopOptions options;
    options.baud = 9600;  // 1.04 ms a byte
    RunningSimulator simulator(config, options, folder_);
    Host host(simulator.Path());
    const double byte_ms = 10000.0 / 9600.0;

    const std::string request = testing::DeviceInformationRequest(16);
    auto start = SteadyClock::now();
    host.Write(request);
    std::size_t received = host.LineStartingWith("[STATIC DATA]").size();
    for (std::string line = host.ReadLine(); !line.empty(); line = host.ReadLine()) {
        received += line.size();
        if (line == "[DEVICE DATA END]\r\n") {
            break;
        }
    }
    double elapsed = std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
    EXPECT_GE(elapsed, (request.size() + received - 2) * byte_ms)
        << "the request in and the block out both run at 9600 baud";

    const auto image = testing::TestImage(300, 33);
    host.Write(DbgItem(107, 1));
    for (int i = 0; i < 5; ++i) {
        host.Write(DbgItem(103, 3));
    }
    ASSERT_EQ(host.Status(), 0);
    start = SteadyClock::now();
    host.Write(testing::Block(image, 0));
    ASSERT_EQ(host.Status(), 1);
    elapsed = std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
    EXPECT_GE(elapsed, (263 + 27 - 2) * byte_ms) << "block in and acknowledgement out";
}

TEST_F(SimLoopTest, HangUpFaultClosesTheHostsPort) {
    DeviceConfig config;
    config.traffic.interval_ms = 0;
    std::string error;
    ASSERT_TRUE(AddFault("hangup:2", config.faults, error));
    RunningSimulator simulator(config, LoopOptions{}, folder_);
    Host host(simulator.Path());
    const auto image = testing::TestImage(1000, 34);
    host.Write(DbgItem(107, 1));
    for (int i = 0; i < 5; ++i) {
        host.Write(DbgItem(103, 5));
    }
    ASSERT_EQ(host.Status(), 0);
    host.Write(testing::Block(image, 0));
    ASSERT_EQ(host.Status(), 1);
    host.Write(testing::Block(image, 1));
    EXPECT_EQ(host.Status(), -99999);
    EXPECT_TRUE(host.HungUp());
    EXPECT_EQ(simulator.Join(2s), SimLoop::End::HungUp);
}

TEST_F(SimLoopTest, EndsAfterTheGraceTimeWhenTheHostDoesNotRead) {
    DeviceConfig config;
    config.traffic.interval_ms = 0;
    config.restart_time = 0ms;
    LoopOptions options;
    options.exit_after_upgrade = true;
    options.confirm_wait = 0ms;  // only the unread reply holds the end back
    options.linger = 300ms;
    RunningSimulator simulator(config, options, folder_);
    Host host(simulator.Path());
    const auto image = testing::TestImage(10, 35);
    host.Write(DbgItem(107, 2));
    for (int i = 0; i < 5; ++i) {
        host.Write(DbgItem(103, 2));
    }
    ASSERT_EQ(host.Status(), 0);
    host.Write(testing::Block(image, 0));
    host.Write(testing::Block(image, 1));
    ASSERT_EQ(host.Status(), 1);
    ASSERT_EQ(host.Status(), 2);
    ASSERT_EQ(host.Status(), -8889);
    host.Write(testing::ByteSumSentence(testing::DataSum(image)));
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(simulator.Finished()) << "the last reply is still unread";
    EXPECT_EQ(simulator.Join(2s), SimLoop::End::UpgradeUnconfirmed);
}

TEST_F(SimLoopTest, EndsWithoutConfirmationWhenTheHostNeverAsks) {
    DeviceConfig config;
    config.traffic.interval_ms = 0;
    config.restart_time = 300ms;
    LoopOptions options;
    options.exit_after_upgrade = true;
    options.confirm_wait = 500ms;
    RunningSimulator simulator(config, options, folder_);
    Host host(simulator.Path());
    const auto image = testing::TestImage(10, 36);
    UpgradePart(host, 2, image);

    // Restart and wait take 800 ms from the byte sum, answered just before.
    std::this_thread::sleep_for(600ms);
    EXPECT_FALSE(simulator.Finished()) << "ended before the host had time to ask";
    EXPECT_EQ(simulator.Join(3s), SimLoop::End::UpgradeUnconfirmed);
    const std::vector<std::string>& log = simulator.Log();
    EXPECT_NE(std::find(log.begin(), log.end(),
                        "link: upgrade complete, but no device-information request within 500 ms "
                        "of the restart; ending"),
              log.end());
}

TEST_F(SimLoopTest, ALineThatLosesEveryByteCarriesNothingEitherWay) {
    DeviceConfig config;
    config.traffic.interval_ms = 100;
    LoopOptions options;
    options.noise.drop = 1.0;
    RunningSimulator simulator(config, options, folder_);
    Host host(simulator.Path());
    const std::string request = testing::DeviceInformationRequest(16);
    host.Write(request);
    EXPECT_EQ(host.ReadLine(500ms), "") << "traffic or an answer got through";
    EXPECT_EQ(simulator.Join(0ms), SimLoop::End::Stopped);

    // Counts as "line noise <direction>: <bytes> bytes, <flipped> flipped, <dropped> dropped".
    struct Count {
        unsigned long long bytes = 0, flipped = 0, dropped = 0;
    };
    Count in;
    Count out;
    for (const std::string& line : simulator.Log()) {
        std::sscanf(line.c_str(), "line noise host->device: %llu bytes, %llu flipped, %llu dropped",
                    &in.bytes, &in.flipped, &in.dropped);
        std::sscanf(line.c_str(), "line noise device->host: %llu bytes, %llu flipped, %llu dropped",
                    &out.bytes, &out.flipped, &out.dropped);
    }
    EXPECT_EQ(in.bytes, request.size());
    EXPECT_EQ(in.dropped, request.size());
    EXPECT_EQ(in.flipped, 0u);
    EXPECT_GT(out.bytes, 0u) << "the traffic went into the line";
    EXPECT_EQ(out.dropped, out.bytes);
}

}  // namespace
}  // namespace tideload::sim
