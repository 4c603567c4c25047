// A whole upgrade through the Qt window: the real widgets are clicked and
// typed into, the port is a pseudo-terminal of the simulated transponder
// (tidesim) and the firmware package is made by sbintool. The window's
// timers and pause run at a small time scale, so the run takes seconds.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "gui_fixture.h"
#include "qt/hand_over_pump.h"
#include "qt/qt_platform.h"
#include "qt/wizard_window.h"
#include "support/posix_firmware_package.h"
#include "wizard/form1.h"

namespace tideload::test {
namespace {

constexpr double kTimeScale = 0.05;
// The whole run, from the package to the device's end.
constexpr int kRunLimitMs = 60000;
// 64 blocks of 256 bytes per image.
constexpr std::size_t kFirmwareBytes = 16384;

struct EditionCase {
    const char* legend;
    std::uint8_t edition;
    const char* kernel;       // package image the device must receive first
    const char* application;  // and second
    const char* newVersion;   // shown on the version page
    const char* screenshot;   // of the finished upgrade, below screenshots/
};

void PrintTo(const EditionCase& edition, std::ostream* out) {
    *out << edition.legend;
}

const EditionCase kEditions[] = {
    {"firmware_edition", EditionFirmware, "App_700.SBIN", "App_702.SBIN", "V2.4.1",
     "upgrade-finished.png"},
    {"bootloader_edition", EditionBootloader, "App_700_0.SBIN", "App_701_0.SBIN", "B1.1.0, B1.2.0",
     "upgrade-finished-bootloader.png"},
};

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A child process that is killed and reaped when the guard ends, whatever
// the test asserted. Its output is kept for failure messages.
class ChildGuard {
  public:
    ChildGuard() {
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.setStandardInputFile(QProcess::nullDevice());
    }
    ChildGuard(const ChildGuard&) = delete;
    ChildGuard& operator=(const ChildGuard&) = delete;
    ~ChildGuard() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    QProcess& Process() { return process_; }
    // What it wrote so far, read without blocking.
    QString Output() {
        output_ += QString::fromLocal8Bit(process_.readAll());
        return output_;
    }
    QString Ending() {
        if (process_.state() != QProcess::NotRunning) {
            return QStringLiteral("running");
        }
        if (process_.exitStatus() == QProcess::CrashExit) {
            return QStringLiteral("crashed");
        }
        return QStringLiteral("exit %1").arg(process_.exitCode());
    }

  private:
    QProcess process_;
    QString output_;
};

// Closes every modal box the window opens and keeps its text: an upgrade
// that fails shows its error in a box, and an unanswered box would hold the
// test until its limit.
class BoxCatcher {
  public:
    BoxCatcher() {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr) {
                return;
            }
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                texts_ += QStringLiteral("[%1] %2\n").arg(box->windowTitle(), box->text());
            } else if (auto* dialog = qobject_cast<QFileDialog*>(modal);
                       dialog && !saveAs_.isEmpty()) {
                // The technician types where the log goes and presses Save.
                offered_ = dialog->selectedFiles().value(0);
                dialog->selectFile(saveAs_);
                static_cast<QDialog*>(dialog)->accept();
                return;
            } else {
                texts_ += QStringLiteral("[modal %1]\n").arg(modal->metaObject()->className());
            }
            modal->close();
        });
        poll_.start(20);
    }

    bool Seen() const { return !texts_.isEmpty(); }
    const QString& Texts() const { return texts_; }
    // A save dialog is answered with `path` (empty: closed like the boxes).
    void SaveAs(const QString& path) { saveAs_ = path; }
    // The file the last save dialog offered before it was answered.
    const QString& Offered() const { return offered_; }

  private:
    QTimer poll_;
    QString texts_;
    QString saveAs_;
    QString offered_;
};

class FullUpgradeTest : public ::testing::TestWithParam<EditionCase> {
  protected:
    ~FullUpgradeTest() override {
        window.reset();
        form.reset();
    }

    QString PathIn(const char* name) const { return folder_.filePath(QString::fromUtf8(name)); }
    QString PortLink() const { return PathIn("device-port"); }
    QString Received() const { return PathIn("received"); }

    // What is left of the run's time.
    int LeftMs() const { return static_cast<int>(std::max<qint64>(deadline_.remainingTime(), 0)); }

    // Bin/ with the images and the catalogue, made by sbintool.
    QString MakePackage() {
        if (!folder_.isValid()) {
            return QStringLiteral("no temporary folder: ") + folder_.errorString();
        }
        if (!QDir(folder_.path()).mkpath(QStringLiteral("received"))) {
            return QStringLiteral("cannot make received/ in ") + folder_.path();
        }
        return QString::fromStdString(
            test::MakePackage(TIDELOAD_SBINTOOL, folder_.path().toStdString(), kFirmwareBytes));
    }

    // Starts tidesim on a pseudo-terminal linked into the folder; true once
    // the link is there.
    bool StartDevice(const QStringList& faults = {}) {
        device_.Process().start(
            QStringLiteral(TIDELOAD_TIDESIM),
            QStringList{QStringLiteral("--link"), PortLink(), QStringLiteral("--save-dir"),
                        Received(), QStringLiteral("--exit-after-upgrade"),
                        QStringLiteral("--quiet"), QStringLiteral("--traffic-ms"),
                        QStringLiteral("200")} +
                faults);
        return WaitFor([this] {
                   return QFileInfo::exists(PortLink()) ||
                          device_.Process().state() == QProcess::NotRunning;
               }) &&
               QFileInfo::exists(PortLink());
    }

    // The window of the edition under test, on the Qt platform with the
    // test's time scale.
    void OpenWindow() {
        platform_.SetApplication(&application_);
        form = std::make_unique<TForm1>(application_, GetParam().edition, ports_);
        form->ProgramFolder = folder_.path().toStdString() + '/';
        window = std::make_unique<WizardWindow>(*form, kTimeScale);
        platform_.SetParentWindow(window.get());
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Runs the Qt loop until `condition` holds, a box has come up or the
    // run's time is up.
    bool WaitFor(const std::function<bool()>& condition) {
        static_cast<void>(QTest::qWaitFor([&] { return condition() || boxes_.Seen(); }, LeftMs()));
        return condition() && !boxes_.Seen();
    }

    template <typename Widget>
    Widget& Shown(const TControl& model) {
        auto* typed = dynamic_cast<Widget*>(window->Renderer().WidgetOf(model));
        if (typed == nullptr) {
            throw std::logic_error("no widget of that kind for " + model.Name());
        }
        return *typed;
    }

    void Click(const TControl& button) {
        QAbstractButton& widget = Shown<QAbstractButton>(button);
        ASSERT_TRUE(widget.isVisible()) << button.Name() << " is not visible";
        ASSERT_TRUE(widget.isEnabled()) << button.Name() << " is not enabled";
        QTest::mouseClick(&widget, Qt::LeftButton);
    }

    QWidget* CurrentPage() {
        return Shown<QStackedWidget>(form->PageControlFirmwareUpgradeStage).currentWidget();
    }
    QWidget* PageOf(TTabSheet& sheet) { return window->Renderer().WidgetOf(sheet); }

    // What went on, for a failure message.
    QString Transcript() {
        QString text = QStringLiteral("boxes:\n") + boxes_.Texts();
        if (window) {
            text +=
                QStringLiteral("status: ") + Shown<QLabel>(form->lblUpgradeStatus).text() + '\n';
        }
        text += QStringLiteral("tidesim (%1):\n%2").arg(device_.Ending(), device_.Output());
        return text;
    }

    testing::AssertionResult ReceivedSame(const char* saved, const char* packageFile) {
        const QByteArray got = ReadAll(Received() + '/' + QString::fromUtf8(saved));
        const QByteArray sent = ReadAll(PathIn("Bin/") + QString::fromUtf8(packageFile));
        if (sent.isEmpty()) {
            return testing::AssertionFailure() << "package image " << packageFile << " is missing";
        }
        if (got.isEmpty()) {
            return testing::AssertionFailure() << "the device saved no " << saved;
        }
        if (got != sent) {
            return testing::AssertionFailure()
                   << saved << " (" << got.size() << " bytes) differs from " << packageFile << " ("
                   << sent.size() << " bytes)";
        }
        return testing::AssertionSuccess();
    }

    // Declared first, so it goes last: the device and the window end before
    // their folder.
    QTemporaryDir folder_;
    ChildGuard device_;
    QDeadlineTimer deadline_{kRunLimitMs};
    QtPlatform platform_{kTimeScale};
    TApplication application_{platform_};
    HandOverPump pump_{application_};
    NoPorts ports_;
    BoxCatcher boxes_;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<WizardWindow> window;
};

TEST_P(FullUpgradeTest, ClickingThroughThePagesUpgradesTheDevice) {
    const EditionCase& edition = GetParam();
    const QString problem = MakePackage();
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    ASSERT_TRUE(StartDevice()) << Transcript().toStdString();
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    // The scale reaches every timer of the window.
    const QTimer* stepper = window->Timers().DriverOf(form->Timer1);
    ASSERT_NE(stepper, nullptr);
    EXPECT_EQ(stepper->interval(), 50);
    EXPECT_EQ(window->Timers().DriverOf(form->TimerUpgrade)->interval(), 5);

    ASSERT_EQ(CurrentPage(), PageOf(form->TabSheetStart));
    ASSERT_NO_FATAL_FAILURE(Click(form->SpeedButtonStart));
    ASSERT_TRUE(WaitFor([&] { return CurrentPage() == PageOf(form->TabSheetConnectDevice); }))
        << Transcript().toStdString();

    // The port is typed into the port box over the text it shows.
    QLineEdit* portText = Shown<QComboBox>(form->cbxComPort).lineEdit();
    ASSERT_NE(portText, nullptr);
    ASSERT_TRUE(portText->isVisible() && portText->isEnabled());
    portText->setFocus();
    QTest::keyClick(portText, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(portText, PortLink());
    ASSERT_EQ(form->cbxComPort.Text(), PortLink().toStdString());

    ASSERT_NO_FATAL_FAILURE(Click(form->OpenPort));
    QAbstractButton& yes = Shown<QAbstractButton>(form->SpeedButtonFrmVerWantToContinueYes);
    ASSERT_TRUE(WaitFor([&] { return yes.isVisible(); })) << Transcript().toStdString();
    EXPECT_EQ(CurrentPage(), PageOf(form->TabSheetFirmwareVersion));
    const QLabel& newVersion = Shown<QLabel>(form->LabelFrmVerNew1);
    const QLabel& newVersionAlone = Shown<QLabel>(form->LabelFrmVerNew3);
    EXPECT_EQ((newVersion.isVisible() ? newVersion : newVersionAlone).text(),
              QString::fromUtf8(edition.newVersion));

    ASSERT_NO_FATAL_FAILURE(Click(form->SpeedButtonFrmVerWantToContinueYes));
    QAbstractButton& finish = Shown<QAbstractButton>(form->SpeedButtonFrmUpgFinish);
    ASSERT_TRUE(WaitFor([&] { return finish.isVisible() && finish.isEnabled(); }))
        << Transcript().toStdString();

    EXPECT_EQ(CurrentPage(), PageOf(form->TabSheetFirmwareUpgrade));
    EXPECT_EQ(Shown<QProgressBar>(form->ProgressBar2).value(), 100);
    const QLabel& message = Shown<QLabel>(form->StaticTextFrmUpgMessage1);
    EXPECT_TRUE(message.isVisible());
    EXPECT_EQ(message.text(), QStringLiteral("Firmware upgrade finished."));
    EXPECT_EQ(Shown<QLabel>(form->StaticTextFrmUpgMessage2).text(),
              QStringLiteral("Please restart your AIS device."));

    // The restarted device is asked for its version; the window names it.
    const QLabel& status = Shown<QLabel>(form->lblUpgradeStatus);
    const QString confirmed =
        QStringLiteral("The device now runs %1.").arg(QString::fromUtf8(edition.newVersion));
    EXPECT_TRUE(WaitFor([&] { return status.text() == confirmed; })) << Transcript().toStdString();
    EXPECT_TRUE(status.isVisible());

    const QString shots = QStringLiteral(TIDELOAD_BINARY_DIR "/screenshots");
    ASSERT_TRUE(QDir().mkpath(shots));
    const QString shot = shots + '/' + QString::fromUtf8(edition.screenshot);
    EXPECT_TRUE(window->grab().save(shot)) << shot.toStdString();

    ASSERT_NO_FATAL_FAILURE(Click(form->SpeedButtonFrmUpgFinish));
    EXPECT_TRUE(WaitFor([&] { return CurrentPage() == PageOf(form->TabSheetStart); }))
        << Transcript().toStdString();
    EXPECT_FALSE(form->Comm->Connected());

    // A device told to end after the upgrade ends by itself, cleanly.
    EXPECT_TRUE(WaitFor([&] { return device_.Process().state() == QProcess::NotRunning; }))
        << Transcript().toStdString();
    EXPECT_EQ(device_.Ending(), QStringLiteral("exit 0")) << Transcript().toStdString();
    EXPECT_TRUE(ReceivedSame("kernel.sbin", edition.kernel));
    EXPECT_TRUE(ReceivedSame("application.sbin", edition.application));
    EXPECT_FALSE(boxes_.Seen()) << boxes_.Texts().toStdString();
}

// A run that fails leaves its log to be saved: the start page offers
// "Save log..." and so does the log panel's context menu; the file holds the
// identity lines, the blocks and the result.
using SaveLogTest = FullUpgradeTest;

TEST_P(SaveLogTest, AFailedRunIsSavedForSupport) {
    const QString problem = MakePackage();
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    ASSERT_TRUE(StartDevice({QStringLiteral("--fault"), QStringLiteral("fail-at:3")}))
        << Transcript().toStdString();
    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    QAbstractButton& saveLog = Shown<QAbstractButton>(form->SpeedButtonSaveLog);
    EXPECT_FALSE(saveLog.isVisible()) << "nothing to save before a run";

    ASSERT_NO_FATAL_FAILURE(Click(form->SpeedButtonStart));
    QLineEdit* portText = Shown<QComboBox>(form->cbxComPort).lineEdit();
    ASSERT_TRUE(WaitFor([&] { return portText->isVisible(); })) << Transcript().toStdString();
    portText->setFocus();
    QTest::keyClick(portText, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(portText, PortLink());
    ASSERT_NO_FATAL_FAILURE(Click(form->OpenPort));
    QAbstractButton& yes = Shown<QAbstractButton>(form->SpeedButtonFrmVerWantToContinueYes);
    ASSERT_TRUE(WaitFor([&] { return yes.isVisible(); })) << Transcript().toStdString();
    ASSERT_NO_FATAL_FAILURE(Click(form->SpeedButtonFrmVerWantToContinueYes));
    // The device's -4444 ends the run with a box, then the start page shows.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return boxes_.Seen() && CurrentPage() == PageOf(form->TabSheetStart); }, LeftMs()))
        << Transcript().toStdString();
    EXPECT_TRUE(boxes_.Texts().contains(QStringLiteral("Error Code=-4444")))
        << Transcript().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return saveLog.isVisible(); }, 2000));

    const QString saved = PathIn("saved.log");
    boxes_.SaveAs(saved);
    ASSERT_NO_FATAL_FAILURE(Click(form->SpeedButtonSaveLog));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(saved); }, LeftMs()));
    EXPECT_TRUE(boxes_.Offered().endsWith(QStringLiteral(".log")) &&
                boxes_.Offered().contains(QStringLiteral("tideload-ZK24A0137-")))
        << "offered: " << boxes_.Offered().toStdString();
    const QByteArray text = ReadAll(saved);
    EXPECT_TRUE(text.contains("result: failed-partial (exit code 3)")) << text.toStdString();
    EXPECT_TRUE(text.contains("< [STATIC DATA]")) << "the identity lines";
    EXPECT_TRUE(text.contains("< S/N:(ZK24A0137)"));
    EXPECT_TRUE(text.contains("> Tx BlkCnt = 1")) << "the blocks, one line each";
    EXPECT_TRUE(text.contains("Firmware Upgrade Failure (Error Code=-4444)"));

    // The log panel's context menu offers the same, first.
    const QString fromMenu = PathIn("from-menu.log");
    boxes_.SaveAs(fromMenu);
    auto& memo = Shown<QPlainTextEdit>(form->MemoRX);
    QString firstItem;
    QTimer::singleShot(50, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr || menu->actions().isEmpty()) {
            return;
        }
        firstItem = menu->actions().front()->text();
        menu->actions().front()->trigger();
        menu->close();
    });
    Q_EMIT memo.customContextMenuRequested(QPoint(10, 10));
    EXPECT_EQ(firstItem, QStringLiteral("Save log..."));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(fromMenu); }, LeftMs()));
    // One run, one log: the same lines (the record's length of run grows).
    const QByteArray again = ReadAll(fromMenu);
    EXPECT_EQ(again.mid(again.indexOf("\nlines: ")), text.mid(text.indexOf("\nlines: ")));
}

INSTANTIATE_TEST_SUITE_P(FirmwareEdition, SaveLogTest, ::testing::Values(kEditions[0]),
                         [](const ::testing::TestParamInfo<EditionCase>& param) {
                             return std::string(param.param.legend);
                         });

INSTANTIATE_TEST_SUITE_P(Editions, FullUpgradeTest, ::testing::ValuesIn(kEditions),
                         [](const ::testing::TestParamInfo<EditionCase>& param) {
                             return std::string(param.param.legend);
                         });

}  // namespace
}  // namespace tideload::test
