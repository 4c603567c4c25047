#pragma once

#include <QPointer>
#include <QWidget>

#include "wizard/folder_host.h"

namespace tideload {

// The firmware folder on Qt: the folder dialog (Qt's own, the same on every
// desktop and one that tests can fill in) and the remembered folder in the
// user's settings (QSettings, organisation and application "tideload":
// ~/.config/tideload/tideload.conf), shared by both editions.
class QtFolderHost : public FolderHost {
  public:
    // The dialog is centred on `parent` once it is set.
    void SetParentWindow(QWidget* parent) { parent_ = parent; }

    std::string AskFolder(std::string_view title, std::string_view start) override;
    std::string RememberedFolder() override;
    std::string RememberFolder(std::string_view folder) override;

  private:
    QPointer<QWidget> parent_;
};

}  // namespace tideload
