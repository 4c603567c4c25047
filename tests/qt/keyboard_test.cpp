// The window from the keyboard: Tab goes through the buttons of a page as
// they read, Space and Enter press the focused one, Enter the page's default
// and Esc its cancel wherever the focus is.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <string>
#include <vector>

#include "gui_fixture.h"
#include "qt/qt_folder_host.h"

namespace tideload::test {
namespace {

enum class Page { Start, Connect, Version, Upgrade };

struct KeyCase {
    const char* legend;
    Page page;
    std::vector<Qt::Key> keys;
    Page expected;
    const char* answer;  // the version page's answer in the record; "" none
    const char* box;     // the text of the box the keys bring up; "" none
};

// Legend: page shown, keys pressed from where the page puts the focus ->
// the page then, the answer given and the box shown.
const KeyCase kKeyCases[] = {
    {"Enter presses Start", Page::Start, {Qt::Key_Return}, Page::Connect, "", ""},
    {"the keypad's Enter too", Page::Start, {Qt::Key_Enter}, Page::Connect, "", ""},
    {"Space presses Start, which has the focus",
     Page::Start,
     {Qt::Key_Space},
     Page::Connect,
     "",
     ""},
    {"Esc on the start page is Exit",
     Page::Start,
     {Qt::Key_Escape},
     Page::Start,
     "",
     "Are you sure to exit?"},
    {"Tab then Enter presses the next button, Exit",
     Page::Start,
     {Qt::Key_Tab, Qt::Key_Return},
     Page::Start,
     "",
     "Are you sure to exit?"},
    {"Esc on the connection page is Cancel", Page::Connect, {Qt::Key_Escape}, Page::Start, "", ""},
    {"Tab to Cancel, Space presses it",
     Page::Connect,
     {Qt::Key_Tab, Qt::Key_Space},
     Page::Start,
     "",
     ""},
    {"Shift+Tab goes back from Continue to the baud box; Esc still cancels",
     Page::Connect,
     {Qt::Key_Backtab, Qt::Key_Escape},
     Page::Start,
     "",
     ""},
    {"Enter on the version page is Yes", Page::Version, {Qt::Key_Return}, Page::Version, "yes", ""},
    {"Esc on the version page is No", Page::Version, {Qt::Key_Escape}, Page::Version, "no", ""},
    {"Tab to No, Enter presses it",
     Page::Version,
     {Qt::Key_Tab, Qt::Key_Return},
     Page::Version,
     "no",
     ""},
    {"Enter presses Finish once the upgrade ended",
     Page::Upgrade,
     {Qt::Key_Return},
     Page::Start,
     "",
     ""},
    {"Esc on the upgrade page is Exit",
     Page::Upgrade,
     {Qt::Key_Escape},
     Page::Upgrade,
     "",
     "Are you sure to exit?"},
};

class KeyboardTest : public WindowTest {
  protected:
    TTabSheet& SheetOf(Page page) {
        TTabSheet* sheets[] = {&form->TabSheetStart, &form->TabSheetConnectDevice,
                               &form->TabSheetFirmwareVersion, &form->TabSheetFirmwareUpgrade};
        return *sheets[static_cast<int>(page)];
    }

    // The page as the wizard shows it when it waits for the user there.
    void ShowPage(Page page) {
        switch (page) {
            case Page::Start:
                break;
            case Page::Connect:
                form->SpeedButtonStart.Click();
                break;
            case Page::Version:
                form->PageControlFirmwareUpgradeStage.SetActivePage(&form->TabSheetFirmwareVersion);
                form->LabelFrmVerWantToContinue.SetVisible(true);
                form->SpeedButtonFrmVerWantToContinueYes.SetVisible(true);
                form->SpeedButtonFrmVerWantToContinueNo.SetVisible(true);
                break;
            case Page::Upgrade:
                form->PageControlFirmwareUpgradeStage.SetActivePage(&form->TabSheetFirmwareUpgrade);
                form->EnableFinish();
                break;
        }
    }

    // A key goes where the keyboard's would: to the focused widget, or the
    // window when nothing has the focus.
    void Press(Qt::Key key) {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target != nullptr ? target : window.get(), key,
                        key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    }

    std::string Focused() const {
        const QWidget* focused = QApplication::focusWidget();
        const TControl* controls[] = {&form->SpeedButtonStart,
                                      &form->SpeedButtonFirmwareFolder,
                                      &form->SpeedButtonExit1,
                                      &form->RadioButtonConnectionModeManual,
                                      &form->RadioButtonConnectionModeAuto,
                                      &form->cbxComPort,
                                      &form->cbxBaudRate,
                                      &form->OpenPort,
                                      &form->SpeedButtonCancel};
        for (const TControl* control : controls) {
            const QWidget* shown = window->Renderer().WidgetOf(*control);
            if (shown != nullptr && (shown == focused || shown->isAncestorOf(focused))) {
                return control->Name();
            }
        }
        return focused != nullptr ? focused->metaObject()->className() : "nothing";
    }
};

TEST_F(KeyboardTest, KeysPressThePagesButtons) {
    for (const KeyCase& c : kKeyCases) {
        window.reset();
        form.reset();
        platform.ClearEntries();
        form = std::make_unique<TForm1>(application, EditionFirmware, ports);
        window = std::make_unique<WizardWindow>(*form);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get())) << c.legend;
        ShowPage(c.page);
        // A box the keys bring up is answered Cancel, so the window stays.
        platform.ScriptAnswer(TModalResult::Cancel);
        for (const Qt::Key key : c.keys) {
            Press(key);
        }
        EXPECT_EQ(form->PageControlFirmwareUpgradeStage.ActivePage(), &SheetOf(c.expected))
            << c.legend << "; focus on " << Focused();
        EXPECT_EQ(form->Record().answer, c.answer) << c.legend;
        const std::vector<std::string> boxes = platform.BoxTexts();
        EXPECT_EQ(boxes.empty() ? std::string() : boxes.back(), c.box) << c.legend;
        EXPECT_FALSE(form->Closed()) << c.legend;
    }
}

TEST_F(KeyboardTest, TabGoesThroughTheButtonsAsTheyRead) {
    struct Case {
        const char* legend;
        Page page;
        std::vector<std::string> order;  // from the page's first focus on, once round
    };
    const Case cases[] = {
        {"start page: Start, then the bottom row left to right",
         Page::Start,
         {"SpeedButtonStart", "SpeedButtonFirmwareFolder", "SpeedButtonExit1"}},
        {"connection page: from Continue round through the mode, the boxes and Cancel",
         Page::Connect,
         {"OpenPort", "SpeedButtonCancel", "RadioButtonConnectionModeManual",
          "RadioButtonConnectionModeAuto", "cbxComPort", "cbxBaudRate"}},
    };
    QtFolderHost host;
    form->SetFolderHost(&host);
    for (const Case& c : cases) {
        ShowPage(c.page);
        std::vector<std::string> seen;
        for (std::size_t i = 0; i < c.order.size(); ++i) {
            seen.push_back(Focused());
            Press(Qt::Key_Tab);
        }
        EXPECT_EQ(seen, c.order) << c.legend;
        EXPECT_EQ(Focused(), c.order.front()) << c.legend << ": Tab goes round";
    }
}

// The port box takes typing and Enter, which is then the page's Continue.
TEST_F(KeyboardTest, EnterInThePortBoxIsContinue) {
    ShowPage(Page::Connect);
    auto& port = Shown<QComboBox>(form->cbxComPort);
    port.lineEdit()->setFocus();
    QTest::keyClicks(port.lineEdit(), "ttyNOSUCH9");
    ASSERT_EQ(form->cbxComPort.Text(), "ttyNOSUCH9");
    QTest::keyClick(port.lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(form->OpenPort.Down() || !platform.BoxTexts().empty())
        << "Continue was not pressed";
    EXPECT_EQ(form->Record().port, "ttyNOSUCH9");
}

}  // namespace
}  // namespace tideload::test
