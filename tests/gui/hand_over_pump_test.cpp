#include "gui/hand_over_pump.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <thread>

#include "gui/qt_platform.h"
#include "gui_fixture.h"
#include "vcl/synchronize.h"

namespace tideload::test {
namespace {

TEST(HandOverPumpTest, AWorkersCallRunsOnTheMainThreadFromTheQtLoop) {
    HandOverPump pump;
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
    HandOverPump pump;
    QtPlatform platform;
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
    QTimer::singleShot(5000, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            box->close();
        }
    });
    platform.MessageBox("Command sending fail!", "", TMsgButtons::Ok, TMsgIcon::None);
    worker.join();
    EXPECT_TRUE(ran.load());
}

}  // namespace
}  // namespace tideload::test
