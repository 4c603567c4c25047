// The firmware folder in the Qt window: the real folder dialog filled in as
// a technician does, a folder dropped on the window, and the choice kept in
// the user's settings (a temporary settings folder here) for the next start.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <memory>
#include <string>

#include "gui_fixture.h"
#include "qt/qt_folder_host.h"
#include "support/firmware_folder.h"

namespace tideload::test {
namespace {

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// The folder dialog as the technician meets it: its title and the folder it
// opened at are noted, `folder` is opened in it and its Choose button
// clicked (or Esc pressed, when `folder` is empty).
class FolderDialogAnswer {
  public:
    explicit FolderDialogAnswer(QString folder) : folder_(std::move(folder)) {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible()) {
                return;
            }
            poll_.stop();
            title_ = dialog->windowTitle();
            openedAt_ = dialog->directory().absolutePath();
            directoriesOnly_ = dialog->fileMode() == QFileDialog::Directory;
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            QPushButton* choose =
                buttons != nullptr ? buttons->button(QDialogButtonBox::Open) : nullptr;
            if (choose == nullptr || folder_.isEmpty()) {
                QTest::keyClick(dialog, Qt::Key_Escape);
                return;
            }
            // The technician opens the folder and chooses it with nothing
            // typed: the dialog answers with the folder it shows.
            dialog->setDirectory(folder_);
            if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                name->clear();
            }
            chosenText_ = choose->text();
            QTest::mouseClick(choose, Qt::LeftButton);
        });
        poll_.start(20);
    }

    const QString& Title() const { return title_; }
    const QString& OpenedAt() const { return openedAt_; }
    bool DirectoriesOnly() const { return directoriesOnly_; }
    const QString& ChosenWith() const { return chosenText_; }

  private:
    QString folder_;
    QTimer poll_;
    QString title_;
    QString openedAt_;
    bool directoriesOnly_ = false;
    QString chosenText_;
};

class FirmwareFolderWindowTest : public WindowTest {
  protected:
    FirmwareFolderWindowTest() {
        // Settings go to a folder of the test's own.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_.path());
        package.InstallUsablePackage();
        host.SetParentWindow(window.get());
        form->SetFolderHost(&host);
        form->FindFirmwarePackage(empty.Folder());
    }

    QString StartPageText() { return Shown<QLabel>(form->StaticTextFirmwarePackage).text(); }
    QString Remembered() const {
        return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("tideload"),
                         QStringLiteral("tideload"))
            .value(QStringLiteral("firmwareFolder"))
            .toString();
    }

    // Drags `mime` over the window and drops it there, as the desktop does;
    // whether the window took the drag.
    bool DropOnWindow(const QMimeData& mime) {
        const QPoint middle(window->width() / 2, 150);
        QDragEnterEvent enter(middle, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &enter);
        if (!enter.isAccepted()) {
            return false;
        }
        QDropEvent drop(QPointF(middle), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &drop);
        return drop.isAccepted();
    }

    QTemporaryDir settings_;
    FirmwareFolder package{"tideload-package-"};
    FirmwareFolder empty{"tideload-empty-"};
    QtFolderHost host;
};

TEST_F(FirmwareFolderWindowTest, TheChooserTakesTheFolderTheTechnicianPicks) {
    auto& button = Shown<QAbstractButton>(form->SpeedButtonFirmwareFolder);
    ASSERT_TRUE(button.isVisible());
    EXPECT_EQ(button.text(), QStringLiteral("Firmware folder..."));
    EXPECT_TRUE(StartPageText().contains(QStringLiteral("No Bin/Firmware.csv")))
        << StartPageText().toStdString();

    const FolderDialogAnswer answer(Text(package.Path().string()));
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(answer.Title().toStdString(), "Firmware folder");
    EXPECT_EQ(answer.ChosenWith().toStdString(), "&Choose");
    EXPECT_TRUE(answer.DirectoriesOnly());
    EXPECT_EQ(answer.OpenedAt().toStdString(), empty.Path().string()) << "at the folder in use";

    EXPECT_EQ(form->ProgramFolder, package.Folder());
    EXPECT_EQ(StartPageText().toStdString(),
              "Firmware folder: " + package.Folder() + "\nFound firmware V2.4.1, kernel K2.4.1.");
    EXPECT_EQ(Remembered().toStdString(), package.Folder());
    EXPECT_TRUE(platform.Entries().empty()) << platform.Entries().front().text;

    const QString shots = QStringLiteral(TIDELOAD_BINARY_DIR "/screenshots");
    ASSERT_TRUE(QDir().mkpath(shots));
    EXPECT_TRUE(window->grab().save(shots + QStringLiteral("/start-folder.png")));
}

TEST_F(FirmwareFolderWindowTest, ClosingTheChooserKeepsTheFolder) {
    const FolderDialogAnswer answer{QString()};
    QTest::mouseClick(&Shown<QAbstractButton>(form->SpeedButtonFirmwareFolder), Qt::LeftButton);
    EXPECT_EQ(answer.Title().toStdString(), "Firmware folder");
    EXPECT_EQ(form->ProgramFolder, empty.Folder());
    EXPECT_EQ(Remembered().toStdString(), "");
}

TEST_F(FirmwareFolderWindowTest, AFolderDroppedOnTheStartPageIsTaken) {
    QMimeData folder;
    folder.setUrls({QUrl::fromLocalFile(Text(package.Path().string()))});
    EXPECT_TRUE(DropOnWindow(folder));
    EXPECT_EQ(form->ProgramFolder, package.Folder());
    EXPECT_EQ(Remembered().toStdString(), package.Folder());
    EXPECT_TRUE(StartPageText().endsWith(QStringLiteral("Found firmware V2.4.1, kernel K2.4.1.")))
        << StartPageText().toStdString();
}

TEST_F(FirmwareFolderWindowTest, OnlyOneLocalFolderIsTakenAndOnlyOnTheStartPage) {
    QMimeData file;
    file.setUrls({QUrl::fromLocalFile(Text((package.Path() / "Bin" / "Firmware.csv").string()))});
    QMimeData two;
    two.setUrls({QUrl::fromLocalFile(Text(package.Path().string())),
                 QUrl::fromLocalFile(Text(empty.Path().string()))});
    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("https://www.example.com/firmware/"))});
    QMimeData text;
    text.setText(Text(package.Path().string()));
    for (const QMimeData* refused : {&file, &two, &remote, &text}) {
        EXPECT_FALSE(DropOnWindow(*refused)) << refused->text().toStdString();
    }
    EXPECT_EQ(form->ProgramFolder, empty.Folder());

    QTest::mouseClick(&Shown<QAbstractButton>(form->SpeedButtonStart), Qt::LeftButton);
    QMimeData folder;
    folder.setUrls({QUrl::fromLocalFile(Text(package.Path().string()))});
    EXPECT_FALSE(DropOnWindow(folder)) << "not while connecting";
    EXPECT_EQ(form->ProgramFolder, empty.Folder());
    EXPECT_EQ(Remembered().toStdString(), "");
}

TEST_F(FirmwareFolderWindowTest, TheChoiceIsTheFolderOfTheNextStart) {
    ASSERT_TRUE(form->FirmwareFolderChosen(package.Folder()));
    // The setting lies in the user's settings folder, here the test's.
    const QSettings stored(QSettings::NativeFormat, QSettings::UserScope,
                           QStringLiteral("tideload"), QStringLiteral("tideload"));
    EXPECT_TRUE(stored.fileName().startsWith(settings_.path())) << stored.fileName().toStdString();
    window.reset();
    form.reset();

    // A new start with no folder named.
    form = std::make_unique<TForm1>(application, EditionBootloader, ports);
    QtFolderHost next;
    form->SetFolderHost(&next);
    form->FindFirmwarePackage("");
    window = std::make_unique<WizardWindow>(*form);
    window->show();
    EXPECT_EQ(form->ProgramFolder, package.Folder());
    EXPECT_EQ(form->FirmwareFolderInUse().source, FolderSource::Remembered);
    EXPECT_EQ(StartPageText().toStdString(),
              "Firmware folder: " + package.Folder() + "\nFound bootloaders B1.1.0, B1.2.0.");
    form->SetFolderHost(nullptr);
}

}  // namespace
}  // namespace tideload::test
