#include "vcl/page_control.h"

#include <algorithm>

namespace tideload {

TTabSheet::TTabSheet(std::string_view name, TPageControl& pageControl)
    : TControl(name, &pageControl), pageControl_(pageControl) {
    pageControl_.pages_.push_back(this);
    SetVisible(pageControl_.activePage_ == nullptr);
    if (pageControl_.activePage_ == nullptr) {
        pageControl_.activePage_ = this;
    }
}

TTabSheet::~TTabSheet() {
    auto& pages = pageControl_.pages_;
    pages.erase(std::remove(pages.begin(), pages.end(), this), pages.end());
    if (pageControl_.activePage_ == this) {
        pageControl_.activePage_ = nullptr;
    }
}

void TPageControl::SetActivePage(TTabSheet* page) {
    if (page == nullptr || page == activePage_ ||
        std::find(pages_.begin(), pages_.end(), page) == pages_.end()) {
        return;
    }
    activePage_ = page;
    for (TTabSheet* sheet : pages_) {
        sheet->SetVisible(sheet == page);
    }
    Changed();
}

}  // namespace tideload
