#include "wizard/device_text.h"
#include "wizard/form1.h"

namespace tideload {

void TForm1::LogTx(std::string_view line) {
    MemoTX.AddLine(line);
    lines_.Add(SupportLog::Direction::Sent, line, Record().MillisecondsSinceStart());
}

void TForm1::ShowError(std::string_view text, std::string_view caption) {
    Application().MessageBox(text, caption, TMsgButtons::Ok, TMsgIcon::Error);
}

void TForm1::ShowMessage(std::string_view text) {
    Application().ShowMessage(text);
}

void TForm1::Pause(int milliseconds) {
    Application().Host().Pause(milliseconds);
}

bool TForm1::AutoModeSelected() const {
    return RadioButtonConnectionModeAuto.Checked();
}

void TForm1::SetUpgradeStatus(std::string_view text) {
    lblUpgradeStatus.SetCaption(text);
    Record().statusLine = text;
}

void TForm1::SetUpgradeStatusColour(Colour colour) {
    lblUpgradeStatus.SetFontColor(colour);
}

void TForm1::SetPartStatus(std::string_view text) {
    lbl2ndAISUpgradeStatus.SetCaption(text);
}

void TForm1::SetBlockCount(std::string_view text) {
    LabelDebugFrmUpg.SetCaption(text);
}

void TForm1::SetSerialNumber(std::string_view text) {
    LabelFrmUpgSerialNumber1.SetCaption(DeviceText(text));
}

TLabel* TForm1::UpgradeMessage(int index) {
    if (index == 1) {
        return &StaticTextFrmUpgMessage1;
    }
    if (index == 2) {
        return &StaticTextFrmUpgMessage2;
    }
    return nullptr;
}

void TForm1::SetUpgradeMessage(int index, std::string_view text) {
    if (TLabel* label = UpgradeMessage(index)) {
        label->SetCaption(text);
    }
}

void TForm1::SetUpgradeMessageColour(int index, Colour colour) {
    if (TLabel* label = UpgradeMessage(index)) {
        label->SetFontColor(colour);
    }
}

void TForm1::EnableFinish() {
    SpeedButtonFrmUpgFinish.SetEnabled(true);
}

}  // namespace tideload
