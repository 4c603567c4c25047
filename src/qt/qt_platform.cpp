#include "qt/qt_platform.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QStandardPaths>
#include <QUrl>
#include <chrono>
#include <thread>

#include "qt/qt_convert.h"

namespace tideload {
namespace {

QMessageBox::Icon ToQIcon(TMsgIcon icon) {
    switch (icon) {
        case TMsgIcon::Error:
            return QMessageBox::Critical;
        case TMsgIcon::Warning:
            return QMessageBox::Warning;
        case TMsgIcon::Information:
            return QMessageBox::Information;
        case TMsgIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

TModalResult QtPlatform::MessageBox(std::string_view text, std::string_view caption,
                                    TMsgButtons buttons, TMsgIcon icon,
                                    TModalResult defaultAnswer) {
    const QMessageBox::StandardButtons choice = buttons == TMsgButtons::OkCancel
                                                    ? (QMessageBox::Ok | QMessageBox::Cancel)
                                                    : QMessageBox::Ok;
    QMessageBox box(ToQIcon(icon), ToQString(caption), ToQString(text), choice, parent_);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    if (buttons == TMsgButtons::OkCancel) {
        box.setEscapeButton(QMessageBox::Cancel);
        if (defaultAnswer == TModalResult::Cancel) {
            box.setDefaultButton(QMessageBox::Cancel);
        }
    }
    const int answer = box.exec();
    if (buttons == TMsgButtons::Ok) {
        return TModalResult::Ok;
    }
    return answer == QMessageBox::Ok ? TModalResult::Ok : TModalResult::Cancel;
}

void QtPlatform::ShowMessage(std::string_view text) {
    MessageBox(text, ApplicationTitle(), TMsgButtons::Ok, TMsgIcon::None, TModalResult::Ok);
}

void QtPlatform::ShowException(std::string_view message) {
    MessageBox(message, ApplicationTitle(), TMsgButtons::Ok, TMsgIcon::Error, TModalResult::Ok);
}

std::string QtPlatform::AskSaveFileName(std::string_view title, std::string_view suggestedName) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QFileDialog dialog(parent_, ToQString(title), folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The same dialog on every desktop, and one that tests can fill in.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(QStringLiteral("Log files (*.log *.txt);;All files (*)"));
    dialog.selectFile(ToQString(suggestedName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().front().toStdString();
}

void QtPlatform::OpenUrl(std::string_view url) {
    QDesktopServices::openUrl(QUrl(ToQString(url), QUrl::StrictMode));
}

void QtPlatform::Pause(int milliseconds) {
    if (milliseconds > 0) {
        std::this_thread::sleep_for(
            std::chrono::duration<double, std::milli>(milliseconds * timeScale_));
    }
}

std::string_view QtPlatform::ApplicationTitle() const {
    return application_ != nullptr ? std::string_view(application_->Title()) : std::string_view();
}

}  // namespace tideload
