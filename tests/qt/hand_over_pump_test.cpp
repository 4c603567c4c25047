#include "qt/hand_over_pump.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <thread>

#include "gui_fixture.h"
#include "qt/qt_platform.h"
#include "vcl/recording_platform.h"
#include "vcl/synchronize.h"

namespace tideload::test {
namespace {

TEST(HandOverPumpTest, AWorkersCallRunsOnTheMainThreadFromTheQtLoop) {
    RecordingPlatform platform;
    TApplication application(platform);
    HandOverPump pump(application);
    std::atomic<bool> ranOnMain{false};
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        Synchronize([&] { ranOnMain = IsMainThread(); });
        returned = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return returned.load(); }, 5000));
    worker.join();
    EXPECT_TRUE(ranOnMain.load());
}

TEST(HandOverPumpTest, HandOversAreServedWhileAModalBoxIsOpen) {
    QtPlatform platform;
    TApplication application(platform);
    HandOverPump pump(application);
    std::atomic<bool> ran{false};
    std::thread worker;
    QTimer::singleShot(100, [&] {
        worker = std::thread([&] {
            Synchronize([&] {
                ran = true;
                if (QWidget* box = QApplication::activeModalWidget()) {
                    box->close();
                }
            });
        });
    });
    // A safety net that ends with the test, so that it cannot close a later
    // test's box.
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            box->close();
        }
    });
    safety.start(5000);
    platform.MessageBox("Command sending fail!", "", TMsgButtons::Ok, TMsgIcon::None,
                        TModalResult::Ok);
    worker.join();
    EXPECT_TRUE(ran.load());
}

TEST(HandOverPumpTest, AFailingCallIsShownAndTheCallsBehindItStillRun) {
    RecordingPlatform platform;
    TApplication application(platform);
    HandOverPump pump(application);
    std::atomic<int> returned{0};
    std::atomic<bool> secondRan{false};
    std::thread failing([&] {
        Synchronize([] { throw Exception("Error reading port (Error: 5)"); });
        ++returned;
    });
    std::thread second([&] {
        Synchronize([&] { secondRan = true; });
        ++returned;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return returned.load() == 2; }, 5000));
    failing.join();
    second.join();
    EXPECT_TRUE(secondRan.load());
    ASSERT_EQ(platform.Entries().size(), 1u);
    EXPECT_EQ(platform.Entries().front().kind, RecordingPlatform::Kind::Exception);
    EXPECT_EQ(platform.Entries().front().text, "Error reading port (Error: 5)");
}

}  // namespace
}  // namespace tideload::test
