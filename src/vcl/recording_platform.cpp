#include "vcl/recording_platform.h"

namespace tideload {

TModalResult RecordingPlatform::MessageBox(std::string_view text, std::string_view caption,
                                           TMsgButtons buttons, TMsgIcon icon,
                                           TModalResult defaultAnswer) {
    entries_.push_back(Entry{Kind::MessageBox, std::string(text), std::string(caption), buttons,
                             icon, 0, defaultAnswer});
    if (WhileBoxOpen) {
        const Entry entry = entries_.back();
        WhileBoxOpen(entry);
    }
    if (answers_.empty()) {
        return buttons == TMsgButtons::Ok ? TModalResult::Ok : defaultAnswer;
    }
    const TModalResult answer = answers_.front();
    answers_.pop_front();
    return answer;
}

void RecordingPlatform::ShowMessage(std::string_view text) {
    entries_.push_back(
        Entry{Kind::ShowMessage, std::string(text), {}, TMsgButtons::Ok, TMsgIcon::None, 0});
}

void RecordingPlatform::ShowException(std::string_view message) {
    entries_.push_back(
        Entry{Kind::Exception, std::string(message), {}, TMsgButtons::Ok, TMsgIcon::Error, 0});
}

void RecordingPlatform::OpenUrl(std::string_view url) {
    entries_.push_back(
        Entry{Kind::OpenUrl, std::string(url), {}, TMsgButtons::Ok, TMsgIcon::None, 0});
}

void RecordingPlatform::Pause(int milliseconds) {
    entries_.push_back(Entry{Kind::Pause, {}, {}, TMsgButtons::Ok, TMsgIcon::None, milliseconds});
}

std::vector<std::string> RecordingPlatform::BoxTexts() const {
    std::vector<std::string> texts;
    for (const Entry& entry : entries_) {
        if (entry.kind == Kind::MessageBox || entry.kind == Kind::ShowMessage) {
            texts.push_back(entry.text);
        }
    }
    return texts;
}

}  // namespace tideload
