#include "vcl/forms.h"

namespace tideload {

TForm::TForm(std::string_view name, TApplication& application)
    : TControl(name, nullptr), application_(application) {}

void TForm::Close() {
    if (closed_) {
        return;
    }
    TCloseAction action = TCloseAction::caHide;
    if (OnClose) {
        OnClose(this, action);
    }
    if (action == TCloseAction::caNone || action == TCloseAction::caMinimize) {
        return;
    }
    closed_ = true;
    SetVisible(false);
    application_.Terminate();
}

}  // namespace tideload
