#include "terminal_platform.h"

#include <chrono>
#include <thread>

namespace tideload {

void TerminalPlatform::Print(std::string_view caption, std::string_view text) {
    if (before_ != nullptr) {
        before_(before_context_);
    }
    // Texts keep their own trailing blanks; the brackets show where they end.
    std::fprintf(out_, "[%.*s] %.*s\n", static_cast<int>(caption.size()), caption.data(),
                 static_cast<int>(text.size()), text.data());
    std::fflush(out_);
}

TModalResult TerminalPlatform::MessageBox(std::string_view text, std::string_view caption,
                                          TMsgButtons buttons, TMsgIcon,
                                          TModalResult defaultAnswer) {
    Print(caption, text);
    return buttons == TMsgButtons::Ok ? TModalResult::Ok : defaultAnswer;
}

void TerminalPlatform::ShowMessage(std::string_view text) {
    Print("Message", text);
}

void TerminalPlatform::ShowException(std::string_view message) {
    Print("Exception", message);
}

void TerminalPlatform::OpenUrl(std::string_view url) {
    Print("Web", url);
}

void TerminalPlatform::Pause(int milliseconds) {
    std::this_thread::sleep_for(
        std::chrono::duration<double, std::milli>(milliseconds * time_scale_));
}

}  // namespace tideload
