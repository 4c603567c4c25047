#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "vcl/application.h"

namespace tideload {

// Message boxes, pauses and the clock of the headless wizard. Every box is
// printed with its caption; boxes that ask (the exit question) are answered
// with their default button. Pauses are stretched or shrunk by the time scale.
class TerminalPlatform : public Platform {
  public:
    TerminalPlatform(std::FILE* out, double time_scale) : out_(out), time_scale_(time_scale) {}

    TModalResult MessageBox(std::string_view text, std::string_view caption, TMsgButtons buttons,
                            TMsgIcon icon, TModalResult defaultAnswer) override;
    void ShowMessage(std::string_view text) override;
    void ShowException(std::string_view message) override;
    void OpenUrl(std::string_view url) override;
    void Pause(int milliseconds) override;
    TLocalDateTime Now() override { return LocalClock(); }
    // The terminal wizard saves its log with --log.
    std::string AskSaveFileName(std::string_view, std::string_view) override { return {}; }

    // Called before a box is printed, so that a progress line can end first.
    void SetBeforeOutput(void (*before)(void*), void* context) {
        before_ = before;
        before_context_ = context;
    }

  private:
    void Print(std::string_view caption, std::string_view text);

    std::FILE* out_;
    double time_scale_;
    void (*before_)(void*) = nullptr;
    void* before_context_ = nullptr;
};

}  // namespace tideload
