#include "qt/wizard_window.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <string>

#include "gui_fixture.h"
#include "qt/control_widgets.h"
#include "qt/hand_over_pump.h"
#include "qt/qt_folder_host.h"
#include "support/firmware_folder.h"
#include "support/gated_port_discovery.h"
#include "support/posix_pty_pair.h"

namespace tideload::test {
namespace {

QString Text(const QWidget& widget) {
    if (const auto* label = dynamic_cast<const QLabel*>(&widget)) {
        return label->text();
    }
    if (const auto* button = dynamic_cast<const QAbstractButton*>(&widget)) {
        return button->text();
    }
    return {};
}

struct EditionCase {
    const char* legend;
    std::uint8_t edition;
    const char* windowCaption;
    const char* title;
};

const EditionCase editionCases[] = {
    {"firmware edition", EditionFirmware, "Zelkor AIS Class A Firmware Upgrade",
     "Welcome to Zelkor AIS Firmware Upgrade"},
    {"bootloader edition", EditionBootloader, "Zelkor AIS Class A Bootloader Upgrade",
     "Welcome to Zelkor AIS Bootloader Upgrade"},
};

class EditionWindowTest : public WindowTest, public ::testing::WithParamInterface<EditionCase> {
  protected:
    EditionWindowTest() : WindowTest(GetParam().edition) {}

    void ExpectTitlesOf(std::uint8_t edition) {
        const EditionCase& expected = editionCases[edition];
        EXPECT_EQ(window->windowTitle(), QString::fromUtf8(expected.windowCaption));
        EXPECT_EQ(Text(Shown<QLabel>(form->StaticTextTitle)), QString::fromUtf8(expected.title));
    }
};

TEST_P(EditionWindowTest, ShowsTheEditionsCaptionsAndTheFixedTexts) {
    ExpectTitlesOf(GetParam().edition);
    EXPECT_EQ(Text(Shown<QLabel>(form->StaticTextStartTitle)),
              "Please check below items before starting Zelkor AIS Firmware Upgrade:");
    EXPECT_EQ(Text(Shown<QLabel>(form->LabelVersion)), "Ver 2.4.1 Build 2017.09.21");
    EXPECT_EQ(Text(Shown<QLabel>(form->LabelZelkorWeb)), TIDELOAD_MAKER_URL);
    EXPECT_EQ(Text(Shown<QLabel>(form->StaticTextStartDescription1)),
              "Please connect AIS device to PC by USB port.");
    EXPECT_EQ(Text(Shown<QLabel>(form->StaticTextStartDescription2)),
              "Please power on the AIS device.");
    EXPECT_EQ(Text(Shown<QLabel>(form->StaticTextStartDescription3)),
              "Check the AIS has booted successfully when the power indicator lights.");
    EXPECT_EQ(Text(Shown<QAbstractButton>(form->SpeedButtonStart)), "Start");
    EXPECT_EQ(Shown<QAbstractButton>(form->SpeedButtonStart).toolTip(),
              "Start the Firmware Upgrade");
    EXPECT_EQ(Text(Shown<QAbstractButton>(form->SpeedButtonExit1)), "Exit");
    EXPECT_EQ(Text(Shown<QLabel>(form->LabelConnectDeviceTitle)),
              "Serial Port and Baud Rate Setting");
    EXPECT_EQ(Text(Shown<QAbstractButton>(form->OpenPort)), "Continue");
    EXPECT_EQ(Text(Shown<QAbstractButton>(form->SpeedButtonCancel)), "Cancel");
    EXPECT_EQ(Text(Shown<QLabel>(form->LabelFrmVerTitle)), "Firmware Version Check");
    EXPECT_EQ(Text(Shown<QLabel>(form->LabelFrmUpgTitle)), "Firmware Upgrade");
    EXPECT_EQ(Text(Shown<QAbstractButton>(form->SpeedButtonFrmUpgFinish)), "Finish");
    EXPECT_FALSE(Shown<QAbstractButton>(form->SpeedButtonFrmUpgFinish).isEnabled());
    EXPECT_EQ(Text(Shown<QLabel>(form->LabelDebugFrmUpg)), "");
    EXPECT_EQ(Text(Shown<QLabel>(form->LabelProgressPersent)), "0%");
}

TEST_P(EditionWindowTest, DoubleClickOnTheStartHeadingTogglesTheEditionAndTwiceRestoresIt) {
    QLabel& heading = Shown<QLabel>(form->StaticTextStartTitle);
    QTest::mouseDClick(&heading, Qt::LeftButton);
    ExpectTitlesOf(static_cast<std::uint8_t>(1 - GetParam().edition));
    EXPECT_EQ(form->BootloaderEdition, 1 - GetParam().edition);
    QTest::mouseDClick(&heading, Qt::LeftButton);
    ExpectTitlesOf(GetParam().edition);
    EXPECT_EQ(form->BootloaderEdition, GetParam().edition);
}

INSTANTIATE_TEST_SUITE_P(Editions, EditionWindowTest, ::testing::ValuesIn(editionCases),
                         [](const auto& param) {
                             return std::string(param.param.edition == 0 ? "Firmware"
                                                                         : "Bootloader");
                         });

using WizardWindowTest = WindowTest;

TEST_F(WizardWindowTest, IsAFixedClientOf552By430WithAMinimiseBoxOnly) {
    EXPECT_EQ(window->size(), QSize(552, 430));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(window->font().family(), "Arial");
    EXPECT_EQ(window->font().pixelSize(), 13);
}

TEST_F(WizardWindowTest, StartShowsTheConnectPageAndCancelBringsBackTheStartPageInManualMode) {
    QTest::mouseClick(&Shown<QAbstractButton>(form->SpeedButtonStart), Qt::LeftButton);
    EXPECT_EQ(CurrentPage(), window->Renderer().WidgetOf(form->TabSheetConnectDevice));
    EXPECT_TRUE(Shown<QAbstractButton>(form->OpenPort).isVisible());
    QTest::mouseClick(&Shown<QAbstractButton>(form->RadioButtonConnectionModeAuto), Qt::LeftButton);
    ASSERT_TRUE(Shown<QRadioButton>(form->RadioButtonConnectionModeAuto).isChecked());

    QTest::mouseClick(&Shown<QAbstractButton>(form->SpeedButtonCancel), Qt::LeftButton);
    EXPECT_EQ(CurrentPage(), window->Renderer().WidgetOf(form->TabSheetStart));
    EXPECT_TRUE(Shown<QRadioButton>(form->RadioButtonConnectionModeManual).isChecked());
    EXPECT_FALSE(Shown<QRadioButton>(form->RadioButtonConnectionModeAuto).isChecked());
    EXPECT_EQ(Shown<QStackedWidget>(form->PageControlDetectComPortMode).currentWidget(),
              window->Renderer().WidgetOf(form->TabSheetManualDetectComPort));
}

TEST_F(WizardWindowTest, ModeRadioButtonsSwitchTheDetectionPageAndItsNotices) {
    QTest::mouseClick(&Shown<QAbstractButton>(form->SpeedButtonStart), Qt::LeftButton);
    QTest::mouseClick(&Shown<QAbstractButton>(form->RadioButtonConnectionModeAuto), Qt::LeftButton);
    EXPECT_EQ(Shown<QStackedWidget>(form->PageControlDetectComPortMode).currentWidget(),
              window->Renderer().WidgetOf(form->TabSheetAutoConnectComPort));
    EXPECT_EQ(Text(Shown<QLabel>(form->StaticTextSerialPortNote1)),
              "Auto detect serial port and baud rate!");
    QTest::mouseClick(&Shown<QAbstractButton>(form->RadioButtonConnectionModeManual),
                      Qt::LeftButton);
    EXPECT_EQ(Text(Shown<QLabel>(form->StaticTextSerialPortNote1)),
              "Select appropriate serial port and baud rate!");
    EXPECT_TRUE(Shown<QRadioButton>(form->RadioButtonConnectionModeManual).isChecked());
}

TEST_F(WizardWindowTest, TheBaudBoxHoldsOnly115200Selected) {
    auto& baud = Shown<QComboBox>(form->cbxBaudRate);
    ASSERT_EQ(baud.count(), 1);
    EXPECT_EQ(baud.itemText(0), "115200");
    EXPECT_EQ(baud.currentIndex(), 0);
    EXPECT_EQ(baud.currentText(), "115200");
}

TEST_F(WizardWindowTest, TypingAPortIntoTheBoxReachesTheForm) {
    QTest::mouseClick(&Shown<QAbstractButton>(form->SpeedButtonStart), Qt::LeftButton);
    auto& port = Shown<QComboBox>(form->cbxComPort);
    QTest::keyClicks(port.lineEdit(), "ttyUSB7");
    EXPECT_EQ(form->cbxComPort.Text(), "ttyUSB7");
}

// A port named by its path under /dev/serial/by-id is wider than the box:
// the box shows its end (the adapter's serial number and port), the tooltip
// the whole, and the list opens wide enough for its longest item.
TEST_F(WizardWindowTest, ALongPortPathShowsItsEndAndTheWholeAsTooltip) {
    QTest::mouseClick(&Shown<QAbstractButton>(form->SpeedButtonStart), Qt::LeftButton);
    const std::string item =
        "FT232R USB UART - FTDI (/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0)";
    form->cbxComPort.Clear();
    form->cbxComPort.AddItem("ttyS4");
    form->cbxComPort.AddItem(item);
    const std::string path = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
    form->cbxComPort.SetText(path);

    auto& port = Shown<QComboBox>(form->cbxComPort);
    QLineEdit* field = port.lineEdit();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text().toStdString(), path);
    EXPECT_GT(field->fontMetrics().horizontalAdvance(field->text()), field->width())
        << "the path is wider than the box";
    EXPECT_EQ(port.toolTip().toStdString(), path);
    EXPECT_EQ(field->cursorPosition(), static_cast<int>(path.size()));
    // The field scrolls to its cursor as it paints.
    field->repaint();
    EXPECT_LT(field->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), field->width())
        << "the end is in view";
    EXPECT_GE(port.view()->minimumWidth(),
              port.fontMetrics().horizontalAdvance(QString::fromStdString(item)));
}

TEST_F(WizardWindowTest, DeviceTextsShowAsTheLatin1TheyAre) {
    form->SetSerialNumber(
        "ZK\xE9\xB0"
        "24");
    EXPECT_EQ(Text(Shown<QLabel>(form->LabelFrmUpgSerialNumber1)),
              QString::fromUtf8("ZK\xc3\xa9\xc2\xb0"
                                "24"));
}

// A handler that fails while the port hands over what it received is shown
// in the exception box, as on every other path; the window and the port go on.
TEST_F(WizardWindowTest, AnExceptionInReceptionIsShownAndTheWindowStaysUp) {
    HandOverPump pump(application);
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    form->Comm->SetDeviceName(pty.Path());
    form->Comm->Open();
    ASSERT_TRUE(form->Comm->Connected());
    form->Comm->OnRxChar = [](TObject*, std::uint32_t) {
        throw Exception("Error reading port (Error: 5)");
    };
    ASSERT_TRUE(pty.Write("$\r\n"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !platform.Entries().empty(); }, 5000));
    ASSERT_FALSE(platform.Entries().empty());
    EXPECT_EQ(platform.Entries().front().kind, RecordingPlatform::Kind::Exception);
    EXPECT_EQ(platform.Entries().front().text, "Error reading port (Error: 5)");

    std::string received;
    form->Comm->OnRxChar = [&](TObject*, std::uint32_t count) {
        std::uint8_t bytes[64];
        const int got =
            form->Comm->Read(bytes, static_cast<int>(std::min<std::uint32_t>(count, 64)));
        received.append(reinterpret_cast<const char*>(bytes),
                        static_cast<std::size_t>(std::max(got, 0)));
    };
    ASSERT_TRUE(pty.Write("ok"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.find("ok") != std::string::npos; }, 5000))
        << "reception goes on";
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(form->Closed());
    form->Comm->Close();
}

TEST_F(WizardWindowTest, LogoAndAddressLabelBothOpenTheMakersAddress) {
    QTest::mouseClick(&Shown<QWidget>(form->ImageLogo), Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseClick(&Shown<QWidget>(form->LabelZelkorWeb), Qt::LeftButton, {}, QPoint(5, 5));
    std::vector<std::string> opened;
    for (const auto& entry : platform.Entries()) {
        if (entry.kind == RecordingPlatform::Kind::OpenUrl) {
            opened.push_back(entry.text);
        }
    }
    EXPECT_EQ(opened, (std::vector<std::string>{TIDELOAD_MAKER_URL, TIDELOAD_MAKER_URL}));
}

TEST_F(WizardWindowTest, TheThreeTimersRunOnQtTimersAtTheirIntervals) {
    const QTimer* timer1 = window->Timers().DriverOf(form->Timer1);
    const QTimer* upgrade = window->Timers().DriverOf(form->TimerUpgrade);
    const QTimer* connection = window->Timers().DriverOf(form->TimerConnection);
    ASSERT_TRUE(timer1 != nullptr && upgrade != nullptr && connection != nullptr);
    EXPECT_TRUE(timer1->isActive());
    EXPECT_EQ(timer1->interval(), 1000);
    EXPECT_TRUE(upgrade->isActive());
    EXPECT_EQ(upgrade->interval(), 100);
    EXPECT_FALSE(connection->isActive());
    form->TimerConnection.SetEnabled(true);
    EXPECT_TRUE(connection->isActive());
    EXPECT_EQ(connection->interval(), 200);
}

TEST_F(WizardWindowTest, ConnectionStateShowsInTheStatusLabel) {
    auto& status = Shown<QLabel>(form->LabelConnectionStatus);
    EXPECT_EQ(status.text(), "Disconnect...");
    EXPECT_FALSE(status.isEnabled());
    form->ShowConnectionState(1, form->TextConnected);
    EXPECT_EQ(status.text(), "Connected...");
    EXPECT_TRUE(status.isEnabled());
    EXPECT_EQ(status.palette().color(QPalette::Active, QPalette::WindowText), QColor(0, 0, 255));
}

TEST_F(WizardWindowTest, LogPanelFillsWhileHiddenAndCtrlLShowsIt) {
    form->MemoRX.AddLine("$PQXNDBG,104,12*00");
    form->MemoTX.AddLine("Tx BlkCnt = 12");
    auto& rx = Shown<QPlainTextEdit>(form->MemoRX);
    EXPECT_EQ(rx.toPlainText(), "$PQXNDBG,104,12*00");
    EXPECT_EQ(Shown<QPlainTextEdit>(form->MemoTX).toPlainText(), "Tx BlkCnt = 12");
    EXPECT_GE(rx.mapTo(window.get(), QPoint(0, 0)).y(), 430);

    QTest::keyClick(window.get(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(window->size(), QSize(552, WizardWindow::LogPanelHeight));
    // With its title bar and a panel of the desktop, still inside 768 pixels.
    EXPECT_LE(window->height(), 700);
    EXPECT_TRUE(window->rect().contains(QRect(rx.mapTo(window.get(), QPoint(0, 0)), rx.size())));
    const auto& tx = Shown<QPlainTextEdit>(form->MemoTX);
    EXPECT_TRUE(window->rect().contains(QRect(tx.mapTo(window.get(), QPoint(0, 0)), tx.size())));
    EXPECT_GE(rx.height(), 10 * rx.fontMetrics().lineSpacing()) << "room for ten lines at least";
    QTest::keyClick(window.get(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(window->size(), QSize(552, 430));
}

TEST_F(WizardWindowTest, TheCloseBoxAsksFirstAndCancelKeepsTheWindow) {
    platform.ScriptAnswer(TModalResult::Cancel);
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    ASSERT_FALSE(platform.Entries().empty());
    EXPECT_EQ(platform.Entries().back().text, "Are you sure to exit?");
    EXPECT_EQ(platform.Entries().back().caption, "Exit!     ");

    platform.ScriptAnswer(TModalResult::Ok);
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(application.Terminated());
}

TEST_F(WizardWindowTest, TheExitButtonClosesTheWindowOnceConfirmed) {
    platform.ScriptAnswer(TModalResult::Ok);
    QTest::mouseClick(&Shown<QAbstractButton>(form->SpeedButtonExit1), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(form->Closed());
}

// A picture of each page for the documentation, written into the build
// folder (screenshots/). The version and upgrade pages show example values,
// as the stage machine and the engine fill them during a run.
TEST_F(WizardWindowTest, WritesAScreenshotOfEachPage) {
    const QString folder = QStringLiteral(TIDELOAD_BINARY_DIR "/screenshots");
    ASSERT_TRUE(QDir().mkpath(folder));
    struct Shot {
        TTabSheet* page;
        const char* file;
    };
    // The start page as a technician meets it: a package found, the chooser
    // offered (its setting kept in a folder of the test's own).
    const QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QtFolderHost folders;
    form->SetFolderHost(&folders);
    const FirmwareFolder package("tideload-firmware-2.4.1-");
    package.InstallUsablePackage();
    form->FindFirmwarePackage(package.Folder());
    const Shot shots[] = {
        {&form->TabSheetStart, "start.png"},
        {&form->TabSheetConnectDevice, "connect.png"},
        {&form->TabSheetFirmwareVersion, "version.png"},
        {&form->TabSheetFirmwareUpgrade, "upgrade.png"},
    };
    for (TLabel* label : {&form->LabelFrmVerOriginal1, &form->LabelFrmVerOriginal3}) {
        label->SetCaption("AIS-A 2.3.7");
        label->SetVisible(true);
    }
    for (TLabel* label : {&form->LabelFrmVerNew1, &form->LabelFrmVerNew3}) {
        label->SetCaption("AIS-A 2.4.1");
        label->SetVisible(true);
    }
    form->LabelFrmVerWantToContinue.SetVisible(true);
    form->SpeedButtonFrmVerWantToContinueYes.SetVisible(true);
    form->SpeedButtonFrmVerWantToContinueNo.SetVisible(true);

    for (const Shot& shot : shots) {
        form->PageControlFirmwareUpgradeStage.SetActivePage(shot.page);
        if (shot.page == &form->TabSheetFirmwareUpgrade) {
            form->LabelFrmUpgSerialNumber1.SetCaption("204715003");
            form->SetUpgradeMessage(1, "Upgrade in process!");
            form->SetUpgradeMessageColour(1, clRed);
            form->SetUpgradeMessage(2, "Please wait a moment.");
            form->SetUpgradeMessageColour(2, clNavy);
            form->LabelDebugFrmUpg.SetCaption("118/412");
            form->SetProgress(28);
        }
        const QImage image = window->grab().toImage();
        EXPECT_EQ(image.size(), QSize(552, 430));
        const QString path = folder + QLatin1Char('/') + QString::fromUtf8(shot.file);
        EXPECT_TRUE(image.save(path)) << path.toStdString();
    }

    form->MemoTX.AddLine("$PQXNCMD,STATIC*3E");
    form->MemoTX.AddLine("Tx BlkCnt = 118");
    form->MemoRX.AddLine("[STATIC DATA]");
    form->MemoRX.AddLine("$PQXNDBG,104,118*1A");
    window->ShowLogPanel(true);
    const QImage logs = window->grab().toImage();
    EXPECT_EQ(logs.size(), QSize(552, WizardWindow::LogPanelHeight));
    EXPECT_TRUE(logs.save(folder + QStringLiteral("/logs.png")));
    form->SetFolderHost(nullptr);
}

// A system that takes three seconds to list its serial ports: the window's
// loop goes on meanwhile (the list comes from the port scan's thread), and
// the port box shows the list once it has come.
TEST(SlowPortListingTest, TheQtLoopRunsWhileThePortsAreListed) {
    QtApp();
    RecordingPlatform platform;
    TApplication application(platform);
    HandOverPump pump(application);
    GatedPortDiscovery ports({"ttyUSB0"}, std::chrono::seconds(3));
    TForm1 form(application, EditionFirmware, ports);
    // Timer1 every 10 ms: the list is asked for at its second tick.
    WizardWindow window(form, 0.01);
    window.show();
    int turns = 0;
    QTimer counter;
    QObject::connect(&counter, &QTimer::timeout, [&] { ++turns; });
    counter.start(10);

    // With the list asked for on the loop's thread, the loop would stand in
    // the listing and nothing below could be seen before it ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ports.Waiting() == 1; }, 2000));
    const int before = turns;
    EXPECT_TRUE(QTest::qWaitFor([&] { return turns >= before + 20; }, 2000))
        << "the loop turned " << turns - before << " times while the ports were listed";
    EXPECT_EQ(ports.Waiting(), 1) << "the listing is still under way";
    EXPECT_TRUE(form.PortListPending());

    ports.Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.PortListPending(); }, 5000));
    const auto* box = dynamic_cast<QComboBox*>(window.Renderer().WidgetOf(form.cbxComPort));
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->count(), 1);
    EXPECT_EQ(box->itemText(0), QStringLiteral("ttyUSB0"));
}

}  // namespace
}  // namespace tideload::test
