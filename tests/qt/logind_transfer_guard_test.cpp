// The Qt window's transfer guard against a bus of the test's own: a real
// dbus-daemon, on which the test stands in for logind's manager and hands
// out the inhibitor's descriptor (one end of a pipe, whose other end shows
// when every copy is closed).

#include "qt/logind_transfer_guard.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

#include "serial/unique_fd.h"
#include "support/posix_child_process.h"

namespace tideload::test {
namespace {

using std::chrono::milliseconds;

constexpr const char* kDaemon = "/usr/bin/dbus-daemon";
const QString kLogind = QStringLiteral("org.freedesktop.login1");
const QString kManagerPath = QStringLiteral("/org/freedesktop/login1");

// logind's manager as far as Inhibit goes: it keeps the arguments of each
// call, and answers at once or, when told to, only when the test says so.
class FakeLogind : public QDBusVirtualObject {
  public:
    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != QStringLiteral("Inhibit")) {
            return false;
        }
        ++calls;
        arguments = message.arguments();
        message.setDelayedReply(true);
        pending = message;
        connection_ = connection;
        if (!holdAnswers) {
            Answer();
        }
        return true;
    }

    // Answers the last call with a descriptor of a fresh pipe's write end.
    void Answer() {
        int ends[2];
        ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
        readEnd = UniqueFd(ends[0]);
        const UniqueFd writeEnd(ends[1]);
        // The descriptor object holds a copy of its own; ours closes below.
        const QDBusUnixFileDescriptor handed(writeEnd.get());
        ASSERT_TRUE(connection_->send(pending->createReply(QVariant::fromValue(handed))));
        pending.reset();
    }

    // Every copy of the last descriptor handed out is closed: the inhibitor
    // is let go.
    bool Released() const {
        pollfd watch{readEnd.get(), POLLIN, 0};
        return poll(&watch, 1, 0) == 1 && (watch.revents & POLLHUP) != 0;
    }

    bool holdAnswers = false;
    int calls = 0;
    QVariantList arguments;
    std::optional<QDBusMessage> pending;
    UniqueFd readEnd;

  private:
    std::optional<QDBusConnection> connection_;
};

class LogindTransferGuardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::filesystem::exists(kDaemon)) {
            GTEST_SKIP() << kDaemon << " is not installed (package dbus-daemon)";
        }
        if (!QDBusUnixFileDescriptor::isSupported()) {
            GTEST_SKIP() << "this Qt passes no file descriptors over the bus";
        }
        // Its warnings (it may not raise its descriptor limit) stay apart
        // from the address.
        daemon = std::make_unique<ChildProcess>(
            kDaemon,
            std::vector<std::string>{"--session", "--nofork", "--nopidfile", "--print-address=1"},
            ChildProcess::Streams::Apart);
        ASSERT_TRUE(daemon->WaitForOutput("\n", milliseconds(10000))) << daemon->Ending();
        address = QString::fromStdString(daemon->Output()).trimmed();
        QDBusConnection service = QDBusConnection::connectToBus(address, QStringLiteral("logind"));
        ASSERT_TRUE(service.isConnected()) << service.lastError().message().toStdString();
        ASSERT_TRUE(service.registerService(kLogind));
        ASSERT_TRUE(service.registerVirtualObject(kManagerPath, &logind));
    }

    void TearDown() override {
        guard.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("guard"));
        QDBusConnection::disconnectFromBus(QStringLiteral("logind"));
    }

    LogindTransferGuard& Guard() {
        if (!guard) {
            guard = std::make_unique<LogindTransferGuard>(
                QStringLiteral("tideload"),
                QDBusConnection::connectToBus(address, QStringLiteral("guard")));
        }
        return *guard;
    }

    std::unique_ptr<ChildProcess> daemon;
    QString address;
    FakeLogind logind;
    std::unique_ptr<LogindTransferGuard> guard;
};

TEST_F(LogindTransferGuardTest, BlocksSleepAndShutdownUntilTheEnd) {
    Guard().Begin();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Guard().Inhibiting(); }, 5000));
    ASSERT_EQ(logind.arguments.size(), 4);
    EXPECT_EQ(logind.arguments[0].toString(), "sleep:shutdown");
    EXPECT_EQ(logind.arguments[1].toString(), "tideload");
    EXPECT_FALSE(logind.arguments[2].toString().isEmpty()) << "logind shows the reason";
    EXPECT_EQ(logind.arguments[3].toString(), "block");
    EXPECT_FALSE(logind.Released());

    Guard().Begin();
    QTest::qWait(50);
    EXPECT_EQ(logind.calls, 1) << "a second Begin asks nothing more";

    Guard().End();
    EXPECT_FALSE(Guard().Inhibiting());
    EXPECT_TRUE(QTest::qWaitFor([&] { return logind.Released(); }, 5000))
        << "the descriptor is still open: logind would keep blocking";
}

// End comes before logind's answer (a transfer that fails at once): the
// answer must not leave the machine blocked for the rest of the run.
TEST_F(LogindTransferGuardTest, AnAnswerAfterTheEndIsLetGo) {
    logind.holdAnswers = true;
    Guard().Begin();
    ASSERT_TRUE(QTest::qWaitFor([&] { return logind.pending.has_value(); }, 5000));
    Guard().End();
    logind.Answer();
    EXPECT_TRUE(QTest::qWaitFor([&] { return logind.Released(); }, 5000));
    EXPECT_FALSE(Guard().Inhibiting());

    // The next transfer is guarded again.
    logind.holdAnswers = false;
    Guard().Begin();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Guard().Inhibiting(); }, 5000));
    EXPECT_EQ(logind.calls, 2);
}

TEST_F(LogindTransferGuardTest, TheGuardGoingLetsTheInhibitorGo) {
    Guard().Begin();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Guard().Inhibiting(); }, 5000));
    guard.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return logind.Released(); }, 5000));
}

// No bus at all (a container, a build machine): the upgrade goes on.
TEST(LogindTransferGuardWithoutBus, BeginAndEndDoNothing) {
    LogindTransferGuard guard(
        QStringLiteral("tideload"),
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/tideload-test-bus"),
                                      QStringLiteral("nowhere")));
    guard.Begin();
    QTest::qWait(20);
    EXPECT_FALSE(guard.Inhibiting());
    guard.End();
    QDBusConnection::disconnectFromBus(QStringLiteral("nowhere"));
}

}  // namespace
}  // namespace tideload::test
