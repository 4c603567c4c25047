// nmeadump reading live sources: a pseudo-terminal through the serial
// component, a TCP feed that drops and comes back, UDP datagrams, and a real
// mosquitto broker that gets every object. Whatever way the sample log
// arrives, the objects are those nmeadump writes for the log file itself.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "serial/unique_fd.h"
#include "support/posix_child_process.h"
#include "support/posix_pty_pair.h"
#include "support/temp_folder.h"

namespace tideload {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using test::ChildProcess;

const std::string kSample = std::string(TIDELOAD_SOURCE_DIR) + "/tests/data/nmeadump_sample.log";
constexpr seconds kLimit{10};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) {
        lines.push_back(line);
    }
    return lines;
}

// The sample's lines as a source sends them, each with its own line end.
std::vector<std::string> SampleLines() {
    std::ifstream file(kSample, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(file, line)) {
        lines.push_back(line + "\n");
    }
    return lines;
}

std::string Joined(const std::vector<std::string>& lines, std::size_t from, std::size_t to) {
    std::string text;
    for (std::size_t index = from; index < to; ++index) {
        text += lines[index];
    }
    return text;
}

// Objects as the tests compare them: a target's first and last times are
// those of the run's clock, so they differ between two runs.
std::vector<std::string> Comparable(const std::vector<std::string>& objects) {
    std::vector<std::string> comparable;
    for (const std::string& text : objects) {
        nlohmann::ordered_json object = nlohmann::ordered_json::parse(text, nullptr, false);
        if (object.is_object() && object.contains("target")) {
            for (const char* member :
                 {"firstSeenDate", "firstSeenTime", "lastSeenDate", "lastSeenTime"}) {
                object.erase(member);
            }
            comparable.push_back(object.dump());
        } else {
            comparable.push_back(text);
        }
    }
    return comparable;
}

// What nmeadump writes for the sample log file.
std::vector<std::string> FileObjects(bool targets) {
    std::vector<std::string> arguments{kSample};
    if (targets) {
        arguments.insert(arguments.begin(), "--targets");
    }
    ChildProcess run(TIDELOAD_NMEADUMP, arguments, ChildProcess::Streams::Apart);
    EXPECT_EQ(run.Wait(kLimit), 0) << run.Errors();
    return Comparable(Lines(run.Output()));
}

// The text by which the object of the sample's last line is known.
std::string LastLineMark() {
    return "{\"line\":" + std::to_string(SampleLines().size()) + ",";
}

int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// The port a live nmeadump or broker is told of on its standard error, as
// "<before><number>".
int PortAfter(const std::string& text, const std::string& before) {
    const std::size_t at = text.find(before);
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + before.size());
}

// A loopback socket bound to a free port; listens only when told to, so a
// connection is refused until then.
class TcpServer {
  public:
    TcpServer() : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        auto* generic = reinterpret_cast<sockaddr*>(&address);
        if (::bind(socket_.get(), generic, length) == 0 &&
            ::getsockname(socket_.get(), generic, &length) == 0) {
            port_ = ntohs(address.sin_port);
        }
    }
    int Port() const { return port_; }
    bool Listen() const { return ::listen(socket_.get(), 4) == 0; }
    // The next connection, waiting at most `limit` for it; invalid when none came.
    UniqueFd Accept(milliseconds limit) const {
        pollfd entry{socket_.get(), POLLIN, 0};
        if (::poll(&entry, 1, static_cast<int>(limit.count())) != 1) {
            return UniqueFd();
        }
        return UniqueFd(::accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    }

  private:
    UniqueFd socket_;
    int port_ = -1;
};

bool SendAll(const UniqueFd& connection, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t put =
            ::send(connection.get(), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (put <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(put);
    }
    return true;
}

bool SendDatagram(int port, const std::string& bytes) {
    UniqueFd socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return ::sendto(socket.get(), bytes.data(), bytes.size(), 0,
                    reinterpret_cast<const sockaddr*>(&address),
                    sizeof address) == static_cast<ssize_t>(bytes.size());
}

// The sample's lines as datagrams of three lines each; the last line of each
// datagram goes without its line end, as some senders do (an empty line
// keeps it: without it, it would be no line).
std::vector<std::string> SampleDatagrams(std::size_t from, std::size_t to) {
    const std::vector<std::string> lines = SampleLines();
    std::vector<std::string> datagrams;
    for (std::size_t index = from; index < to; index += 3) {
        const std::size_t end = std::min(index + 3, to);
        std::string datagram = Joined(lines, index, end);
        if (lines[end - 1] != "\n" && lines[end - 1] != "\r\n") {
            datagram.pop_back();
        }
        datagrams.push_back(datagram);
    }
    return datagrams;
}

// nmeadump on a free UDP port, once it listens; the port is 0 when it did not.
int StartUdp(ChildProcess& dump) {
    if (!dump.WaitForErrors("listening", kLimit)) {
        return 0;
    }
    return PortAfter(dump.Errors(), "udp port ");
}

TEST(NmeadumpLiveTest, SerialPortGivesTheObjectsOfTheLogAndCtrlCWritesTheTargets) {
    test::PtyPair pair;
    ASSERT_TRUE(pair.Ok());
    ChildProcess dump(TIDELOAD_NMEADUMP, {"--port", pair.Path(), "--targets"},
                      ChildProcess::Streams::Apart);
    ASSERT_TRUE(dump.WaitForErrors("open at 115200 baud", kLimit)) << dump.Errors();
    pair.ReleaseSlave();

    // In pieces that cut lines anywhere, as a serial line delivers them.
    const std::string text = Joined(SampleLines(), 0, SampleLines().size());
    for (std::size_t at = 0; at < text.size(); at += 37) {
        ASSERT_TRUE(pair.Write(std::string_view(text).substr(at, 37)));
    }
    ASSERT_TRUE(dump.WaitForOutput(LastLineMark(), kLimit)) << dump.Errors() << dump.Output();
    dump.Signal(SIGINT);
    ASSERT_EQ(dump.Wait(kLimit), 0) << dump.Ending() << ": " << dump.Errors();
    EXPECT_EQ(Comparable(Lines(dump.Output())), FileObjects(true));
}

TEST(NmeadumpLiveTest, ALostSerialLineEndsTheRunWithExitOne) {
    test::PtyPair pair;
    ASSERT_TRUE(pair.Ok());
    ChildProcess dump(TIDELOAD_NMEADUMP, {"--port", pair.Path()}, ChildProcess::Streams::Apart);
    ASSERT_TRUE(dump.WaitForErrors("open at", kLimit)) << dump.Errors();
    pair.ReleaseSlave();
    ASSERT_TRUE(pair.Write(Joined(SampleLines(), 0, 5)));
    ASSERT_TRUE(dump.WaitForOutput("{\"line\":5,", kLimit)) << dump.Errors();
    pair.CloseMaster();
    EXPECT_EQ(dump.Wait(kLimit), 1) << dump.Ending();
    EXPECT_NE(dump.Errors().find("port " + pair.Path() + ": line lost"), std::string::npos)
        << dump.Errors();
    EXPECT_EQ(Lines(dump.Output()).size(), 5U);
}

TEST(NmeadumpLiveTest, SerialPortHeldByAnotherProgramIsRefused) {
    test::PtyPair pair;
    ASSERT_TRUE(pair.Ok());
    ChildProcess first(TIDELOAD_NMEADUMP, {"--port", pair.Path()}, ChildProcess::Streams::Apart);
    ASSERT_TRUE(first.WaitForErrors("open at", kLimit)) << first.Errors();
    ChildProcess second(TIDELOAD_NMEADUMP, {"--port", pair.Path()}, ChildProcess::Streams::Apart);
    EXPECT_EQ(second.Wait(kLimit), 1);
    EXPECT_NE(second.Errors().find("Device or resource busy"), std::string::npos)
        << second.Errors();
    EXPECT_EQ(first.Stop(kLimit), 0) << first.Errors();
}

// The feed cannot be reached at first (the waits double), then drops after
// half the log and comes back (the wait starts again at 1 s): every line of
// both connections comes out once, numbered as in the file.
TEST(NmeadumpLiveTest, TcpFeedIsReconnectedAfterItDrops) {
    TcpServer server;
    ASSERT_GT(server.Port(), 0);
    const std::string name = "tcp 127.0.0.1:" + std::to_string(server.Port());
    ChildProcess dump(TIDELOAD_NMEADUMP, {"--tcp", "127.0.0.1:" + std::to_string(server.Port())},
                      ChildProcess::Streams::Apart);
    ASSERT_TRUE(
        dump.WaitForErrors(name + ": connect: Connection refused; reconnecting in 1 s", kLimit))
        << dump.Errors();
    ASSERT_TRUE(dump.WaitForErrors("Connection refused; reconnecting in 2 s", kLimit))
        << dump.Errors();
    ASSERT_TRUE(server.Listen());

    const std::vector<std::string> lines = SampleLines();
    const std::size_t half = lines.size() / 2;
    {
        const UniqueFd first = server.Accept(kLimit);
        ASSERT_TRUE(first.valid());
        ASSERT_TRUE(SendAll(first, Joined(lines, 0, half)));
    }
    ASSERT_TRUE(dump.WaitForErrors(name + ": connection closed; reconnecting in 1 s", kLimit))
        << dump.Errors();
    const UniqueFd second = server.Accept(kLimit);
    ASSERT_TRUE(second.valid());
    ASSERT_TRUE(SendAll(second, Joined(lines, half, lines.size())));
    ASSERT_TRUE(dump.WaitForOutput(LastLineMark(), kLimit)) << dump.Errors() << dump.Output();
    EXPECT_EQ(dump.Stop(kLimit), 0) << dump.Errors();

    EXPECT_EQ(Lines(dump.Output()), FileObjects(false));
    EXPECT_EQ(Count(dump.Errors(), name + ": connected"), 2) << dump.Errors();
}

TEST(NmeadumpLiveTest, UdpDatagramsOfSeveralLinesGiveTheObjectsOfTheLog) {
    ChildProcess dump(TIDELOAD_NMEADUMP, {"--udp", "0", "--targets"}, ChildProcess::Streams::Apart);
    const int port = StartUdp(dump);
    ASSERT_GT(port, 0) << dump.Errors();
    for (const std::string& datagram : SampleDatagrams(0, SampleLines().size())) {
        ASSERT_TRUE(SendDatagram(port, datagram));
    }
    ASSERT_TRUE(dump.WaitForOutput(LastLineMark(), kLimit)) << dump.Errors() << dump.Output();
    dump.Signal(SIGINT);
    ASSERT_EQ(dump.Wait(kLimit), 0) << dump.Errors();
    EXPECT_EQ(Comparable(Lines(dump.Output())), FileObjects(true));
}

// A stream that is not NMEA (no line end for kilobytes) costs one cut line
// and a message, and the next line is read as ever.
TEST(NmeadumpLiveTest, ALineWithoutEndWithinTheBoundIsCutAndTold) {
    ChildProcess dump(TIDELOAD_NMEADUMP, {"--udp", "0"}, ChildProcess::Streams::Apart);
    const int port = StartUdp(dump);
    ASSERT_GT(port, 0) << dump.Errors();
    const std::vector<std::string> lines = SampleLines();
    const std::size_t vdm = static_cast<std::size_t>(
        std::find_if(lines.begin(), lines.end(),
                     [](const std::string& line) { return line.starts_with("!AIVDM"); }) -
        lines.begin());
    ASSERT_LT(vdm, lines.size());
    ASSERT_TRUE(SendDatagram(port, std::string(3000, 'x') + "\r\n" + lines[vdm]));
    ASSERT_TRUE(dump.WaitForOutput("{\"line\":2,", kLimit)) << dump.Errors();
    EXPECT_EQ(dump.Stop(kLimit), 0) << dump.Errors();
    EXPECT_NE(dump.Errors().find("nmeadump: udp port " + std::to_string(port) +
                                 ": line 1 has no line end within 1024 bytes"),
              std::string::npos)
        << dump.Errors();
    const std::vector<std::string> objects = Lines(dump.Output());
    ASSERT_EQ(objects.size(), 2U);
    const auto cut = nlohmann::json::parse(objects[0]);
    EXPECT_EQ(cut.at("text"), std::string(1024, 'x'));
    EXPECT_EQ(cut.at("result"), "refused");
    nlohmann::json asInTheFile = nlohmann::json::parse(FileObjects(false)[vdm]);
    asInTheFile["line"] = 2;
    EXPECT_EQ(nlohmann::json::parse(objects[1]), asInTheFile);
}

TEST(NmeadumpLiveTest, TargetsEveryWritesTheTableWhileLive) {
    ChildProcess dump(TIDELOAD_NMEADUMP, {"--udp", "0", "--targets-every", "1"},
                      ChildProcess::Streams::Apart);
    const int port = StartUdp(dump);
    ASSERT_GT(port, 0) << dump.Errors();
    for (const std::string& datagram : SampleDatagrams(0, SampleLines().size())) {
        ASSERT_TRUE(SendDatagram(port, datagram));
    }
    ASSERT_TRUE(dump.WaitForOutput(LastLineMark(), kLimit)) << dump.Errors() << dump.Output();
    // The file's own table, after its lines: what the live run repeats.
    std::vector<std::string> table = FileObjects(true);
    const auto lineCount = static_cast<std::ptrdiff_t>(SampleLines().size());
    table.erase(table.begin(), table.begin() + lineCount);
    ASSERT_FALSE(table.empty());
    const std::string lastEntry =
        table.back().substr(0, table.back().find(',') + 1);  // {"target":N,
    ASSERT_TRUE(dump.WaitForOutput(lastEntry, kLimit)) << dump.Errors();
    EXPECT_EQ(dump.Stop(kLimit), 0) << dump.Errors();

    // The lines, then the whole table once or more (a second may pass).
    const std::vector<std::string> objects = Comparable(Lines(dump.Output()));
    ASSERT_GE(objects.size(), SampleLines().size() + table.size());
    const std::vector<std::string> fileLines = FileObjects(false);
    EXPECT_EQ(std::vector<std::string>(objects.begin(), objects.begin() + lineCount), fileLines);
    const std::size_t written = objects.size() - SampleLines().size();
    EXPECT_EQ(written % table.size(), 0U) << dump.Output();
    for (std::size_t at = SampleLines().size(); at + table.size() <= objects.size();
         at += table.size()) {
        EXPECT_EQ(std::vector<std::string>(
                      objects.begin() + static_cast<std::ptrdiff_t>(at),
                      objects.begin() + static_cast<std::ptrdiff_t>(at + table.size())),
                  table);
    }
}

// Where a program lives: on the search path or, for the broker, in an
// sbin folder that a user's path may leave out. Empty when absent.
std::string FindProgram(const std::string& name) {
    std::string folders = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    folders += ":/usr/sbin:/usr/local/sbin";
    std::istringstream stream(folders);
    std::string folder;
    while (std::getline(stream, folder, ':')) {
        const std::filesystem::path path = std::filesystem::path(folder) / name;
        if (!folder.empty() && ::access(path.c_str(), X_OK) == 0) {
            return path.string();
        }
    }
    return "";
}

// A free loopback TCP port for the broker (closed again, so another program
// could take it in between; the broker then fails to start and says so).
int FreePort() {
    TcpServer probe;
    return probe.Port();
}

// A mosquitto broker of the test's own on a free port, logging everything
// to standard error (unbuffered); with `persistent` it keeps sessions across restarts.
class Broker {
  public:
    Broker(const std::string& program, const test::TempFolder& folder, bool persistent)
        : program_(program), port_(FreePort()), config_((folder.Path() / "broker.conf").string()) {
        std::string text = "listener " + std::to_string(port_) +
                           " 127.0.0.1\nallow_anonymous true\nlog_dest stderr\nlog_type all\n";
        if (persistent) {
            // Started by root, mosquitto becomes user "mosquitto" unless told
            // to stay who it is, and could not write its database here.
            const passwd* user = ::getpwuid(::geteuid());
            text += "persistence true\npersistence_location " + folder.Folder() + "\nuser " +
                    (user != nullptr ? user->pw_name : "root") + "\n";
        }
        folder.Write("broker.conf", text);
    }
    int Port() const { return port_; }
    std::string Url() const { return "mqtt://127.0.0.1:" + std::to_string(port_) + "/ais/test"; }

    // Starts it and waits until it listens.
    testing::AssertionResult Start() {
        process_ =
            std::make_unique<ChildProcess>(program_, std::vector<std::string>{"-c", config_});
        if (!process_->WaitForOutput("running", kLimit)) {
            return testing::AssertionFailure() << "mosquitto did not start: " << process_->Output();
        }
        return testing::AssertionSuccess();
    }
    // Waits until `count` subscriptions in all came in since the start.
    bool WaitForSubscriptions(int count) {
        const auto deadline = std::chrono::steady_clock::now() + kLimit;
        while (Count(process_->Output(), "Received SUBSCRIBE") < count) {
            if (std::chrono::steady_clock::now() > deadline || !process_->Running()) {
                return false;
            }
            process_->Pump(milliseconds(20));
        }
        return true;
    }
    int Stop() { return process_->Stop(kLimit); }
    const std::string& Log() const { return process_->Output(); }

  private:
    std::string program_;
    int port_;
    std::string config_;
    std::unique_ptr<ChildProcess> process_;
};

class NmeadumpMqttTest : public testing::Test {
  protected:
    void SetUp() override {
        broker_ = FindProgram("mosquitto");
        subscriber_ = FindProgram("mosquitto_sub");
        if (broker_.empty() || subscriber_.empty()) {
            GTEST_SKIP() << "mosquitto or mosquitto_sub absent (Debian packages mosquitto, "
                            "mosquitto-clients)";
        }
    }

    std::unique_ptr<ChildProcess> Subscribe(const Broker& broker,
                                            std::vector<std::string> extra = {}) const {
        std::vector<std::string> arguments{"-h", "127.0.0.1", "-p", std::to_string(broker.Port()),
                                           "-t", "ais/test",  "-q", "1"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return std::make_unique<ChildProcess>(subscriber_, arguments, ChildProcess::Streams::Apart);
    }

    std::string broker_;
    std::string subscriber_;
    test::TempFolder folder_{"nmeadump-mqtt-"};
};

TEST_F(NmeadumpMqttTest, EveryObjectReachesTheBrokerAsOneMessage) {
    Broker broker(broker_, folder_, false);
    ASSERT_TRUE(broker.Start());
    const std::vector<std::string> expected = FileObjects(true);
    auto subscription = Subscribe(broker, {"-C", std::to_string(expected.size())});
    ASSERT_TRUE(broker.WaitForSubscriptions(1)) << broker.Log();

    ChildProcess dump(TIDELOAD_NMEADUMP, {"--udp", "0", "--targets", "--mqtt", broker.Url()},
                      ChildProcess::Streams::Apart);
    const int port = StartUdp(dump);
    ASSERT_GT(port, 0) << dump.Errors();
    ASSERT_TRUE(dump.WaitForErrors(
        "mqtt 127.0.0.1:" + std::to_string(broker.Port()) + ": connected", kLimit))
        << dump.Errors();
    for (const std::string& datagram : SampleDatagrams(0, SampleLines().size())) {
        ASSERT_TRUE(SendDatagram(port, datagram));
    }
    ASSERT_TRUE(subscription->WaitForOutput(LastLineMark(), kLimit)) << dump.Errors();
    dump.Signal(SIGINT);
    EXPECT_EQ(dump.Wait(kLimit), 0) << dump.Errors();
    EXPECT_EQ(subscription->Wait(kLimit), 0) << subscription->Errors();
    EXPECT_EQ(Comparable(Lines(subscription->Output())), expected);
    EXPECT_EQ(dump.Output(), "") << "the objects went to the broker only";
}

// The broker restarts in the middle of the run: the objects that came in
// while it was away wait in nmeadump and reach it once it is back. The
// subscriber's session survives the restart, so it misses nothing either.
TEST_F(NmeadumpMqttTest, ObjectsWaitWhileTheBrokerIsAway) {
    Broker broker(broker_, folder_, true);
    ASSERT_TRUE(broker.Start());
    auto subscription = Subscribe(broker, {"-c", "-i", "nmeadump-test-subscriber"});
    ASSERT_TRUE(broker.WaitForSubscriptions(1)) << broker.Log();
    ChildProcess dump(TIDELOAD_NMEADUMP, {"--udp", "0", "--mqtt", broker.Url()},
                      ChildProcess::Streams::Apart);
    const int port = StartUdp(dump);
    ASSERT_GT(port, 0) << dump.Errors();
    const std::string name = "mqtt 127.0.0.1:" + std::to_string(broker.Port());
    ASSERT_TRUE(dump.WaitForErrors(name + ": connected", kLimit)) << dump.Errors();

    const std::size_t half = SampleLines().size() / 2;
    for (const std::string& datagram : SampleDatagrams(0, half)) {
        ASSERT_TRUE(SendDatagram(port, datagram));
    }
    ASSERT_TRUE(subscription->WaitForOutput("{\"line\":" + std::to_string(half) + ",", kLimit));
    ASSERT_EQ(broker.Stop(), 0) << broker.Log();
    ASSERT_TRUE(dump.WaitForErrors(name + ": connection lost", kLimit)) << dump.Errors();
    for (const std::string& datagram : SampleDatagrams(half, SampleLines().size())) {
        ASSERT_TRUE(SendDatagram(port, datagram));
    }
    ASSERT_TRUE(broker.Start());
    ASSERT_TRUE(subscription->WaitForOutput(LastLineMark(), 2 * kLimit))
        << dump.Errors() << subscription->Errors() << broker.Log();
    dump.Signal(SIGTERM);
    EXPECT_EQ(dump.Wait(kLimit), 0) << dump.Errors();
    EXPECT_EQ(Count(dump.Errors(), name + ": connected"), 2) << dump.Errors();

    // At least once: a message whose acknowledgement the restart cut off
    // may come twice.
    const std::vector<std::string> received = Lines(subscription->Output());
    const std::vector<std::string> expected = FileObjects(false);
    broker.Stop();
    const std::set<std::string> got(received.begin(), received.end());
    for (const std::string& object : expected) {
        EXPECT_TRUE(got.contains(object)) << "missing: " << object;
    }
    EXPECT_EQ(got.size(), expected.size()) << dump.Errors() << broker.Log();
}

TEST_F(NmeadumpMqttTest, AnUnreachableBrokerLosesObjectsAndEndsWithExitOne) {
    const std::string url = "mqtt://127.0.0.1:" + std::to_string(FreePort()) + "/ais/test";
    ChildProcess dump(TIDELOAD_NMEADUMP, {"--udp", "0", "--mqtt", url},
                      ChildProcess::Streams::Apart);
    const int port = StartUdp(dump);
    ASSERT_GT(port, 0) << dump.Errors();
    ASSERT_TRUE(dump.WaitForErrors("Connection refused; reconnecting in 1 s", kLimit))
        << dump.Errors();
    ASSERT_TRUE(SendDatagram(port, SampleLines()[3]));
    dump.Signal(SIGINT);
    // The end waits its 5 s for a broker that never comes.
    EXPECT_EQ(dump.Wait(2 * kLimit), 1) << dump.Errors();
    EXPECT_NE(dump.Errors().find("1 messages were not acknowledged"), std::string::npos)
        << dump.Errors();
}

}  // namespace
}  // namespace tideload
