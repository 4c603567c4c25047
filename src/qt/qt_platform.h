#pragma once

#include <QPointer>
#include <QWidget>

#include "vcl/application.h"

namespace tideload {

// The program's surroundings on Qt: modal message boxes (QMessageBox runs a
// nested loop, so timers and hand-overs from the port go on while one is
// open), the default handler for web addresses and the local clock.
class QtPlatform : public Platform {
  public:
    // Pauses last `timeScale` times their length (positive; below 1 for
    // tests, together with the window's timers).
    explicit QtPlatform(double timeScale = 1.0) : timeScale_(timeScale) {}

    // Boxes are centred on `parent` once it is set; the plain boxes take the
    // application's title as their caption.
    void SetParentWindow(QWidget* parent) { parent_ = parent; }
    void SetApplication(const TApplication* application) { application_ = application; }

    TModalResult MessageBox(std::string_view text, std::string_view caption, TMsgButtons buttons,
                            TMsgIcon icon, TModalResult defaultAnswer) override;
    void ShowMessage(std::string_view text) override;
    void ShowException(std::string_view message) override;
    void OpenUrl(std::string_view url) override;
    // Blocks the window thread as a plain sleep does: no timer, no
    // reception and no repaint meanwhile.
    void Pause(int milliseconds) override;
    TLocalDateTime Now() override { return LocalClock(); }
    // A save dialog in the user's documents folder.
    std::string AskSaveFileName(std::string_view title, std::string_view suggestedName) override;

  private:
    std::string_view ApplicationTitle() const;

    QPointer<QWidget> parent_;
    const TApplication* application_ = nullptr;
    double timeScale_;
};

}  // namespace tideload
