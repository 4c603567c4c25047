#include "box_answerer.h"

#include <commdlg.h>
#include <dlgs.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "vcl/win32_utf16.h"

namespace tideload::test {
namespace {

// The file name field: a combo box in the newer dialogs, an edit in the older.
HWND FileNameField(HWND dialog) {
    HWND field = ::GetDlgItem(dialog, cmb13);
    return field != nullptr ? field : ::GetDlgItem(dialog, edt1);
}

std::string WideText(HWND window) {
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        std::max(::GetWindowTextW(window, text.data(), static_cast<int>(text.size())), 0)));
    return Utf8(text);
}

// The one of the box's buttons that is drawn as the default: Enter presses it.
int DefaultButtonOf(HWND box) {
    for (const int id : {IDOK, IDCANCEL, IDYES, IDNO}) {
        HWND button = ::GetDlgItem(box, id);
        if (button != nullptr &&
            (::GetWindowLongA(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
            return id;
        }
    }
    return 0;
}

std::string FolderOf(HWND dialog) {
    std::wstring folder(MAX_PATH * 4, L'\0');
    const auto length = ::SendMessageW(dialog, CDM_GETFOLDERPATH, folder.size(),
                                       reinterpret_cast<LPARAM>(folder.data()));
    // The length counts the ending zero.
    folder.resize(length > 0 ? static_cast<std::size_t>(length - 1) : 0);
    return Utf8(folder);
}

}  // namespace

BoxAnswerer::BoxAnswerer(DWORD windowThread)
    : watcher_(windowThread, "#32770",
               [this](HWND box, const std::atomic<bool>& stopping) { Answer(box, stopping); }) {}

void BoxAnswerer::AnswerNext(int button, std::function<bool()> ready) {
    const std::lock_guard lock(mutex_);
    plans_.push_back(Plan{button, std::move(ready), std::nullopt});
}

void BoxAnswerer::SaveNextAs(const std::string& path) {
    const std::lock_guard lock(mutex_);
    plans_.push_back(Plan{IDOK, [] { return true; }, path});
}

BoxAnswerer::Box BoxAnswerer::Last() const {
    const std::lock_guard lock(mutex_);
    return last_;
}

std::string BoxAnswerer::Transcript() const {
    const std::lock_guard lock(mutex_);
    return transcript_;
}

void BoxAnswerer::Answer(HWND found, const std::atomic<bool>& stopping) {
    Box box;
    box.caption = WideText(found);
    // The message's static control has the id 0xFFFF in the system's boxes.
    HWND message = ::GetDlgItem(found, 0xFFFF);
    box.text = message != nullptr ? WideText(message) : std::string();
    box.ok = ::GetDlgItem(found, IDOK) != nullptr;
    box.cancel = ::GetDlgItem(found, IDCANCEL) != nullptr;
    box.defaultButton = DefaultButtonOf(found);
    box.owner = ::GetWindow(found, GW_OWNER);
    HWND fileName = FileNameField(found);
    if (fileName != nullptr) {
        box.fileName = WideText(fileName);
        box.folder = FolderOf(found);
    }
    Plan plan;
    {
        const std::lock_guard lock(mutex_);
        last_ = box;
        transcript_ += "[" + box.caption + "] " + box.text +
                       (fileName != nullptr ? " (file " + box.fileName + ")" : "") + "\n";
        if (!plans_.empty()) {
            plan = std::move(plans_.front());
            plans_.pop_front();
        }
    }
    while (!stopping && !plan.ready()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (plan.fileName && fileName != nullptr) {
        ::SendMessageW(fileName, WM_SETTEXT, 0,
                       reinterpret_cast<LPARAM>(Utf16(*plan.fileName).c_str()));
    }
    ++count_;
    if (plan.button == kEnter) {
        // The box's modal loop takes the key as the dialog manager does.
        ::PostMessageA(found, WM_KEYDOWN, VK_RETURN, 0);
        ::PostMessageA(found, WM_KEYUP, VK_RETURN, 0);
        return;
    }
    ::PostMessageA(found, WM_COMMAND, MAKEWPARAM(plan.button, BN_CLICKED), 0);
}

}  // namespace tideload::test
