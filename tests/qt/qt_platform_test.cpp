#include "qt/qt_platform.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "gui_fixture.h"
#include "qt/timer_binding.h"

namespace tideload::test {
namespace {

struct SeenBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    int ticksWhileOpen = 0;
};

// How the box is answered: a button, Escape or Enter.
enum class Answer { Button, Escape, Enter };

// Looks at the modal box once the timer has ticked three times under it (or
// after five seconds on a very slow machine), then answers it: presses
// `press`, or the key that `how` names.
void AnswerBoxLater(SeenBox& seen, const int& ticks, QMessageBox::StandardButton press,
                    Answer how = Answer::Button) {
    auto* poll = new QTimer;
    auto* waited = new QElapsedTimer;
    waited->start();
    QObject::connect(poll, &QTimer::timeout, [poll, waited, &seen, &ticks, press, how] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || (ticks < 3 && waited->elapsed() < 5000)) {
            return;
        }
        poll->stop();
        poll->deleteLater();
        delete waited;
        seen.caption = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.buttons = box->standardButtons();
        seen.defaultButton = box->standardButton(box->defaultButton());
        seen.ticksWhileOpen = ticks;
        switch (how) {
            case Answer::Escape:
                box->reject();
                break;
            case Answer::Enter:
                QTest::keyClick(box, Qt::Key_Return);
                break;
            case Answer::Button:
                box->button(press)->click();
                break;
        }
    });
    poll->start(10);
}

struct BoxCase {
    const char* legend;
    TMsgButtons buttons;
    TMsgIcon icon;
    QMessageBox::StandardButton press;
    QMessageBox::Icon expectedIcon;
    QMessageBox::StandardButtons expectedButtons;
    TModalResult expectedResult;
    Answer how = Answer::Button;
    TModalResult defaultAnswer = TModalResult::Ok;
    QMessageBox::StandardButton expectedDefault = QMessageBox::Ok;
};

class QtPlatformBoxTest : public ::testing::TestWithParam<BoxCase> {};

// The box is opened outside the timer; a box opened from a timer's own tick
// is the case below.
TEST_P(QtPlatformBoxTest, ShowsAModalBoxWhileOtherTimersKeepRunning) {
    const BoxCase& c = GetParam();
    QtPlatform platform;
    TApplication application(platform);
    TTimer ticker;
    ticker.SetInterval(20);
    int ticks = 0;
    ticker.OnTimer = [&ticks](TObject*) { ++ticks; };
    TimerBinding binding(application);
    binding.Bind(ticker);

    SeenBox seen;
    AnswerBoxLater(seen, ticks, c.press, c.how);
    const TModalResult result = platform.MessageBox("Serial port detecting failed.", "Warning     ",
                                                    c.buttons, c.icon, c.defaultAnswer);

    EXPECT_EQ(result, c.expectedResult) << c.legend;
    EXPECT_EQ(seen.caption, "Warning     ");
    EXPECT_EQ(seen.text, "Serial port detecting failed.");
    EXPECT_EQ(seen.icon, c.expectedIcon);
    EXPECT_EQ(seen.buttons, c.expectedButtons);
    EXPECT_EQ(seen.defaultButton, c.expectedDefault);
    EXPECT_GE(seen.ticksWhileOpen, 3) << "the timer stood still while the box was open";
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, QtPlatformBoxTest,
    ::testing::Values(
        BoxCase{"error box, OK", TMsgButtons::Ok, TMsgIcon::Error, QMessageBox::Ok,
                QMessageBox::Critical, QMessageBox::Ok, TModalResult::Ok},
        BoxCase{"exit question, OK", TMsgButtons::OkCancel, TMsgIcon::Warning, QMessageBox::Ok,
                QMessageBox::Warning, QMessageBox::Ok | QMessageBox::Cancel, TModalResult::Ok},
        BoxCase{"exit question, Cancel", TMsgButtons::OkCancel, TMsgIcon::Warning,
                QMessageBox::Cancel, QMessageBox::Warning, QMessageBox::Ok | QMessageBox::Cancel,
                TModalResult::Cancel},
        BoxCase{"exit question, Escape", TMsgButtons::OkCancel, TMsgIcon::Warning,
                QMessageBox::NoButton, QMessageBox::Warning, QMessageBox::Ok | QMessageBox::Cancel,
                TModalResult::Cancel, Answer::Escape},
        BoxCase{"exit question, Enter is OK", TMsgButtons::OkCancel, TMsgIcon::Warning,
                QMessageBox::NoButton, QMessageBox::Warning, QMessageBox::Ok | QMessageBox::Cancel,
                TModalResult::Ok, Answer::Enter},
        BoxCase{"transfer question, Enter is Cancel", TMsgButtons::OkCancel, TMsgIcon::Warning,
                QMessageBox::NoButton, QMessageBox::Warning, QMessageBox::Ok | QMessageBox::Cancel,
                TModalResult::Cancel, Answer::Enter, TModalResult::Cancel, QMessageBox::Cancel},
        BoxCase{"transfer question, OK still closes", TMsgButtons::OkCancel, TMsgIcon::Warning,
                QMessageBox::Ok, QMessageBox::Warning, QMessageBox::Ok | QMessageBox::Cancel,
                TModalResult::Ok, Answer::Button, TModalResult::Cancel, QMessageBox::Cancel},
        BoxCase{"a box without Cancel keeps OK", TMsgButtons::Ok, TMsgIcon::Error,
                QMessageBox::NoButton, QMessageBox::Critical, QMessageBox::Ok, TModalResult::Ok,
                Answer::Enter, TModalResult::Cancel, QMessageBox::Ok}),
    [](const auto& param) { return std::to_string(param.index); });

// The wizard's failures are told from Timer1's own tick (a time-out, a lost
// port); its clock, port refresh and stage ticks go on under the box.
TEST(QtPlatformTest, ATimerKeepsTickingUnderABoxOpenedFromItsOwnTick) {
    QtPlatform platform;
    TApplication application(platform);
    TTimer ticker;
    ticker.SetInterval(20);
    int ticks = 0;
    SeenBox seen;
    ticker.OnTimer = [&](TObject*) {
        if (++ticks == 1) {
            AnswerBoxLater(seen, ticks, QMessageBox::Ok);
            platform.MessageBox("Serial port connection time out!", "Error", TMsgButtons::Ok,
                                TMsgIcon::Error, TModalResult::Ok);
        }
    };
    TimerBinding binding(application);
    binding.Bind(ticker);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.text.isEmpty(); }, 10000));
    ticker.SetEnabled(false);
    EXPECT_EQ(seen.text, "Serial port connection time out!");
    EXPECT_GE(seen.ticksWhileOpen, 3) << "the timer stood still under its own box";
}

TEST(QtPlatformTest, PlainMessageBoxTakesTheApplicationTitleAsCaption) {
    QtPlatform platform;
    TApplication application(platform);
    platform.SetApplication(&application);
    application.SetTitle("Zelkor AIS Class A Firmware Upgrade");
    SeenBox seen;
    const int noTicks = 0;
    AnswerBoxLater(seen, noTicks, QMessageBox::Ok);
    platform.ShowMessage("Please connect serial port first!");
    EXPECT_EQ(seen.caption, "Zelkor AIS Class A Firmware Upgrade");
    EXPECT_EQ(seen.text, "Please connect serial port first!");
    EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
    EXPECT_EQ(seen.buttons, QMessageBox::Ok);
}

TEST(QtPlatformTest, TextsAreShownAsTheyAreNotAsMarkup) {
    QtPlatform platform;
    SeenBox seen;
    const int noTicks = 0;
    QTimer::singleShot(200, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen.text = box->text();
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        box->accept();
    });
    static_cast<void>(noTicks);
    platform.MessageBox("<b>Firmware Upgrade Failure</b>", "Error", TMsgButtons::Ok,
                        TMsgIcon::Error, TModalResult::Ok);
    EXPECT_EQ(seen.text, "<b>Firmware Upgrade Failure</b>");
}

}  // namespace
}  // namespace tideload::test
