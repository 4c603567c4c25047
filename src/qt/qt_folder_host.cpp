#include "qt/qt_folder_host.h"

#include <QFileDialog>
#include <QSettings>

#include "qt/qt_convert.h"

namespace tideload {
namespace {

constexpr const char* kFolderKey = "firmwareFolder";

QSettings UserSettings() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("tideload"),
                     QStringLiteral("tideload"));
}

}  // namespace

std::string QtFolderHost::AskFolder(std::string_view title, std::string_view start) {
    return FromQString(QFileDialog::getExistingDirectory(
        parent_, ToQString(title), ToQString(start),
        QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog));
}

std::string QtFolderHost::RememberedFolder() {
    return FromQString(UserSettings().value(QLatin1String(kFolderKey)).toString());
}

std::string QtFolderHost::RememberFolder(std::string_view folder) {
    QSettings settings = UserSettings();
    settings.setValue(QLatin1String(kFolderKey), ToQString(folder));
    settings.sync();
    switch (settings.status()) {
        case QSettings::NoError:
            return {};
        case QSettings::AccessError:
            return "write " + FromQString(settings.fileName()) + ": access denied";
        case QSettings::FormatError:
            break;
    }
    return "write " + FromQString(settings.fileName()) + ": the file is not in settings format";
}

}  // namespace tideload
