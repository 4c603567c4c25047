// The wizard's Qt program: tideload (firmware edition) and tideboot
// (bootloader edition) are built from this file with TIDELOAD_EDITION 0 or 1.

#include <QApplication>
#include <QCommandLineParser>
#include <QStyleFactory>
#include <exception>
#include <filesystem>
#include <string>

#include "gui/hand_over_pump.h"
#include "gui/port_change_watch.h"
#include "gui/qt_platform.h"
#include "gui/wizard_window.h"
#include "wizard/form1.h"
#include "wizard/udev_port_discovery.h"

#ifndef TIDELOAD_EDITION
#error "TIDELOAD_EDITION must be 0 (tideload) or 1 (tideboot)"
#endif

namespace {

// The folder that holds Bin/, when it is not the program's own.
std::string FirmwareFolder(const QApplication& qt) {
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption folder(
        QStringLiteral("firmware-dir"),
        QStringLiteral("Folder that holds Bin/ (default: the program's folder)."),
        QStringLiteral("DIR"));
    parser.addOption(folder);
    parser.process(qt);
    if (!parser.isSet(folder)) {
        return {};
    }
    std::string path =
        std::filesystem::absolute(parser.value(folder).toStdString()).lexically_normal().string();
    if (!path.ends_with('/')) {
        path += '/';
    }
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tideload;

    QApplication qt(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const std::string firmwareFolder = FirmwareFolder(qt);

    QtPlatform platform;
    // Serves the port threads' hand-overs; it outlives the form and its port.
    HandOverPump pump;
    TApplication application(platform);
    platform.SetApplication(&application);
    try {
        application.SetTitle("");
        UdevPortDiscovery discovery;
        TForm1 form(application, TIDELOAD_EDITION, discovery);
        if (!firmwareFolder.empty()) {
            form.ProgramFolder = firmwareFolder;
        }
        WizardWindow window(form);
        platform.SetParentWindow(&window);
        PortChangeWatch watch(form);
        window.show();
        QApplication::exec();
    } catch (const std::exception& error) {
        platform.ShowException(error.what());
    }
    return 0;
}
