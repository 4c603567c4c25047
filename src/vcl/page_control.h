#pragma once

#include <vector>

#include "vcl/controls.h"

namespace tideload {

class TPageControl;

// One page of a page control. Only the active page is visible.
class TTabSheet : public TControl {
  public:
    TTabSheet(std::string_view name, TPageControl& pageControl);
    ~TTabSheet() override;
    TControlKind Kind() const override { return TControlKind::TabSheet; }

    TPageControl& PageControl() const { return pageControl_; }
    bool TabVisible() const { return tabVisible_; }
    void SetTabVisible(bool tabVisible) { Store(tabVisible_, tabVisible); }

  private:
    TPageControl& pageControl_;
    bool tabVisible_ = true;
};

class TPageControl : public TControl {
  public:
    using TControl::TControl;
    TControlKind Kind() const override { return TControlKind::PageControl; }

    const std::vector<TTabSheet*>& Pages() const { return pages_; }
    TTabSheet* ActivePage() const { return activePage_; }
    // A sheet of another page control is ignored.
    void SetActivePage(TTabSheet* page);

  private:
    friend class TTabSheet;
    std::vector<TTabSheet*> pages_;
    TTabSheet* activePage_ = nullptr;
};

}  // namespace tideload
