#pragma once

#include "vcl/application.h"
#include "vcl/controls.h"

namespace tideload {

enum class TCloseAction { caNone, caHide, caFree, caMinimize };

// A window. Its Width and Height are the client size. Closing asks OnClose,
// which may refuse; a main window that closes ends the application.
class TForm : public TControl {
  public:
    TForm(std::string_view name, TApplication& application);
    TControlKind Kind() const override { return TControlKind::Form; }

    TApplication& Application() const { return application_; }
    bool Closed() const { return closed_; }

    // The close box, or the program asking the window to close.
    void Close();

    std::function<void(TObject* sender, TCloseAction& action)> OnClose;

  private:
    TApplication& application_;
    bool closed_ = false;
};

}  // namespace tideload
