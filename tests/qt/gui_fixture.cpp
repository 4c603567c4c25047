#include "gui_fixture.h"

#include <QStackedWidget>
#include <QTest>
#include <cstdlib>

namespace tideload::test {

QApplication& QtApp() {
    return *static_cast<QApplication*>(QCoreApplication::instance());
}

WindowTest::WindowTest(std::uint8_t edition) {
    QtApp();
    form = std::make_unique<TForm1>(application, edition, ports);
    window = std::make_unique<WizardWindow>(*form);
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
}

WindowTest::~WindowTest() {
    window.reset();
    form.reset();
}

QWidget* WindowTest::CurrentPage() {
    return Shown<QStackedWidget>(form->PageControlFirmwareUpgradeStage).currentWidget();
}

}  // namespace tideload::test

// The test program's own entry: Qt needs its application object on the
// stack of main, alive while every test runs.
int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
