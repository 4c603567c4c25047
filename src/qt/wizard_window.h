#pragma once

#include <QMimeData>
#include <QWidget>

#include "qt/form_renderer.h"
#include "qt/logind_transfer_guard.h"
#include "qt/timer_binding.h"
#include "qt/wizard_pictures.h"
#include "wizard/form1.h"

namespace tideload {

// The Qt window of the wizard: shows every control of `form`, drives its
// three timers, sends the close box to the form's close handler, holds
// logind's sleep and shutdown inhibitor while a transfer runs and ends the
// Qt loop when the form has closed. The log panel below the visible
// part can be shown with Ctrl+L or the window's context menu. Enter and
// Esc press the page's default and cancel buttons; a folder dropped on the
// window while the start page shows becomes the firmware folder. The
// timers' intervals are multiplied by `timeScale` (see TimerBinding).
class WizardWindow : public QWidget {
  public:
    static constexpr int LogPanelHeight = 680;

    explicit WizardWindow(TForm1& form, double timeScale = 1.0);
    ~WizardWindow() override;

    TForm1& Form() const { return form_; }
    const FormRenderer& Renderer() const { return renderer_; }
    const TimerBinding& Timers() const { return timers_; }
    const LogindTransferGuard& Guard() const { return guard_; }

    bool LogPanelShown() const;
    void ShowLogPanel(bool shown);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void FormChanged();
    // The one local folder that `mime` carries and the form takes now;
    // empty otherwise.
    QString DroppedFolder(const QMimeData* mime) const;

    TForm1& form_;
    LogindTransferGuard guard_;
    WizardPictures pictures_;
    FormRenderer renderer_;
    TimerBinding timers_;
    int designedHeight_;
};

}  // namespace tideload
