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
#include <string>
#include <string_view>

#include "qt/hand_over_pump.h"
#include "qt/port_change_watch.h"
#include "qt/qt_folder_host.h"
#include "qt/qt_platform.h"
#include "qt/wizard_window.h"
#include "tideload_version.h"
#include "wizard/form1.h"
#include "wizard/udev_port_discovery.h"

#ifndef TIDELOAD_EDITION
#error "TIDELOAD_EDITION must be 0 (tideload) or 1 (tideboot)"
#endif

namespace {

constexpr const char* kProgram = TIDELOAD_EDITION == 0 ? "tideload" : "tideboot";

struct Options {
    // Holds Bin/; empty: the remembered folder, else the program's.
    std::string firmwareFolder;
    double timeScale = 1.0;
};

// Answered before QApplication opens the window system, so that it works
// without a display (a build server, a remote shell).
bool AsksForVersion(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--") {
            return false;
        }
        if (argument == "--version") {
            return true;
        }
    }
    return false;
}

[[noreturn]] void RefuseUsage(const QString& problem) {
    std::fprintf(stderr, "%s: %s\nRun with --help for more information.\n", kProgram,
                 qPrintable(problem));
    std::exit(2);
}

// Reads the command line; a usage error ends the program with 2.
Options ReadOptions(const QApplication& qt) {
    QCommandLineParser parser;
    parser.addHelpOption();
    // Listed for --help; main answers it before the window system opens.
    const QCommandLineOption version(
        QStringLiteral("version"),
        QStringLiteral("Print the program's name and version and exit."));
    const QCommandLineOption folder(
        QStringLiteral("firmware-dir"),
        QStringLiteral("Folder that holds Bin/ (default: the remembered folder, else the "
                       "program's)."),
        QStringLiteral("DIR"));
    const QCommandLineOption scale(
        QStringLiteral("time-scale"),
        QStringLiteral("Testing aid: multiplies every timer interval and pause (default 1)."),
        QStringLiteral("F"));
    parser.addOption(version);
    parser.addOption(folder);
    parser.addOption(scale);
    // A file manager passes a folder dropped on the program's icon this way.
    parser.addPositionalArgument(QStringLiteral("FOLDER"),
                                 QStringLiteral("The same as --firmware-dir FOLDER."),
                                 QStringLiteral("[FOLDER]"));
    // process() would end a bad command line with 1 and take stray arguments
    // silently; it is left the help options.
    if (!parser.parse(QCoreApplication::arguments())) {
        RefuseUsage(parser.errorText());
    }
    const QStringList named = parser.positionalArguments();
    if (named.size() > 1) {
        RefuseUsage(QStringLiteral("Unexpected argument '%1'.").arg(named.at(1)));
    }
    if (!named.isEmpty() && parser.isSet(folder)) {
        RefuseUsage(QStringLiteral("Both --firmware-dir and '%1' name the firmware folder.")
                        .arg(named.constFirst()));
    }
    parser.process(qt);
    Options options;
    if (parser.isSet(scale)) {
        bool number = false;
        options.timeScale = parser.value(scale).toDouble(&number);
        if (!number || !std::isfinite(options.timeScale) || options.timeScale <= 0) {
            RefuseUsage(QStringLiteral("--time-scale needs a positive number, not \"%1\"")
                            .arg(parser.value(scale)));
        }
    }
    if (parser.isSet(folder)) {
        options.firmwareFolder = parser.value(folder).toStdString();
    } else if (!named.isEmpty()) {
        options.firmwareFolder = named.constFirst().toStdString();
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tideload;

    if (AsksForVersion(argc, argv)) {
        std::printf("%s %s\n", kProgram, kVersion);
        return 0;
    }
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
        form.Record().program = std::string(kProgram) + " " + tideload::kVersion;
        QtFolderHost folders;
        form.SetFolderHost(&folders);
        form.FindFirmwarePackage(options.firmwareFolder);
        WizardWindow window(form, options.timeScale);
        platform.SetParentWindow(&window);
        folders.SetParentWindow(&window);
        PortChangeWatch watch(form);
        window.show();
        QApplication::exec();
    } catch (const std::exception& error) {
        platform.ShowException(error.what());
    }
    return 0;
}
