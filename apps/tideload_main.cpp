// The wizard's Qt program: tideload (firmware edition) and tideboot
// (bootloader edition) are built from this file with TIDELOAD_EDITION 0 or 1.

#include <QApplication>
#include <QCommandLineParser>
#include <QStyleFactory>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include "qt/hand_over_pump.h"
#include "qt/port_change_watch.h"
#include "qt/qt_platform.h"
#include "qt/wizard_window.h"
#include "wizard/form1.h"
#include "wizard/udev_port_discovery.h"

#ifndef TIDELOAD_EDITION
#error "TIDELOAD_EDITION must be 0 (tideload) or 1 (tideboot)"
#endif

namespace {

struct Options {
    std::string firmwareFolder;  // holds Bin/; empty: the program's folder
    double timeScale = 1.0;
};

// Reads the command line; a bad value ends the program with a message, as
// QCommandLineParser does for an unknown option.
Options ReadOptions(const QApplication& qt) {
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption folder(
        QStringLiteral("firmware-dir"),
        QStringLiteral("Folder that holds Bin/ (default: the program's folder)."),
        QStringLiteral("DIR"));
    const QCommandLineOption scale(
        QStringLiteral("time-scale"),
        QStringLiteral("Testing aid: multiplies every timer interval and pause (default 1)."),
        QStringLiteral("F"));
    parser.addOption(folder);
    parser.addOption(scale);
    parser.process(qt);
    Options options;
    if (parser.isSet(scale)) {
        bool number = false;
        options.timeScale = parser.value(scale).toDouble(&number);
        if (!number || !std::isfinite(options.timeScale) || options.timeScale <= 0) {
            std::fprintf(stderr, "%s: --time-scale needs a positive number, not \"%s\"\n",
                         qPrintable(QCoreApplication::applicationName()),
                         qPrintable(parser.value(scale)));
            std::exit(2);
        }
    }
    if (parser.isSet(folder)) {
        options.firmwareFolder = std::filesystem::absolute(parser.value(folder).toStdString())
                                     .lexically_normal()
                                     .string();
        if (!options.firmwareFolder.ends_with('/')) {
            options.firmwareFolder += '/';
        }
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tideload;

    QApplication qt(argc, argv);
    // Qt takes the user's locale for the C library too; sentences are written
    // with a decimal point whatever the desktop's language.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const Options options = ReadOptions(qt);

    QtPlatform platform(options.timeScale);
    TApplication application(platform);
    platform.SetApplication(&application);
    // Serves the port threads' hand-overs; it outlives the form and its port.
    HandOverPump pump(application);
    try {
        application.SetTitle("");
        UdevPortDiscovery discovery;
        TForm1 form(application, TIDELOAD_EDITION, discovery);
        if (!options.firmwareFolder.empty()) {
            form.ProgramFolder = options.firmwareFolder;
        }
        WizardWindow window(form, options.timeScale);
        platform.SetParentWindow(&window);
        PortChangeWatch watch(form);
        window.show();
        QApplication::exec();
    } catch (const std::exception& error) {
        platform.ShowException(error.what());
    }
    return 0;
}
