#include "qt/wizard_window.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QShortcut>
#include <QShowEvent>
#include <QUrl>
#include <exception>

#include "qt/pictures.h"
#include "qt/qt_convert.h"

namespace tideload {

WizardWindow::WizardWindow(TForm1& form, double timeScale)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      form_(form),
      guard_(QCoreApplication::applicationName()),
      renderer_(form.Application(), pictures_),
      timers_(form.Application(), timeScale),
      designedHeight_(form.Height()) {
    setWindowIcon(QIcon(DrawAppIcon(64)));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, ToQColor(form.Color()));
    setPalette(colours);
    setAutoFillBackground(true);
    setFont(ToQFont(form.Font()));
    setAcceptDrops(true);

    renderer_.Build(form_, *this, [this](TControl&) { FormChanged(); });
    for (TTimer* timer : {&form_.Timer1, &form_.TimerUpgrade, &form_.TimerConnection}) {
        timers_.Bind(*timer);
    }
    auto* toggle = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), this);
    QObject::connect(toggle, &QShortcut::activated, [this] { ShowLogPanel(!LogPanelShown()); });
    form_.Application().SetTransferGuard(&guard_);
    FormChanged();
}

WizardWindow::~WizardWindow() {
    if (form_.Application().Guard() == &guard_) {
        form_.Application().SetTransferGuard(nullptr);
    }
}

bool WizardWindow::LogPanelShown() const {
    return form_.Height() >= LogPanelHeight;
}

void WizardWindow::ShowLogPanel(bool shown) {
    if (shown && !LogPanelShown()) {
        designedHeight_ = form_.Height();
        form_.SetHeight(LogPanelHeight);
    } else if (!shown && LogPanelShown()) {
        form_.SetHeight(designedHeight_ < LogPanelHeight ? designedHeight_ : 430);
    }
}

void WizardWindow::FormChanged() {
    setWindowTitle(ToQString(form_.Caption()));
    setFixedSize(form_.Width(), form_.Height());
    if (form_.Closed()) {
        hide();
        QCoreApplication::quit();
    }
}

void WizardWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    try {
        form_.Close();
    } catch (const std::exception& error) {
        form_.Application().HandleException(error);
    }
    if (form_.Closed()) {
        event->accept();
    }
}

void WizardWindow::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool escape = event->key() == Qt::Key_Escape;
    if ((enter || escape) && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (!event->isAutoRepeat()) {
            renderer_.PressPageButton(escape);
        }
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void WizardWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (const TTabSheet* page = form_.PageControlFirmwareUpgradeStage.ActivePage()) {
        renderer_.FocusPage(*page);
    }
}

QString WizardWindow::DroppedFolder(const QMimeData* mime) const {
    if (mime == nullptr || !mime->hasUrls() || mime->urls().size() != 1 ||
        !form_.AcceptsFirmwareFolder()) {
        return {};
    }
    const QUrl& url = mime->urls().constFirst();
    if (!url.isLocalFile() || !QFileInfo(url.toLocalFile()).isDir()) {
        return {};
    }
    return url.toLocalFile();
}

void WizardWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedFolder(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void WizardWindow::dropEvent(QDropEvent* event) {
    const QString folder = DroppedFolder(event->mimeData());
    if (folder.isEmpty()) {
        return;
    }
    event->acceptProposedAction();
    try {
        form_.FirmwareFolderChosen(FromQString(folder));
    } catch (const std::exception& error) {
        form_.Application().HandleException(error);
    }
}

void WizardWindow::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* logs = menu.addAction(QStringLiteral("Show the log panel"));
    logs->setCheckable(true);
    logs->setChecked(LogPanelShown());
    logs->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    if (menu.exec(event->globalPos()) == logs) {
        ShowLogPanel(logs->isChecked());
    }
}

}  // namespace tideload
