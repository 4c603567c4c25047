#include "qt/port_change_watch.h"

namespace tideload {

PortChangeWatch::PortChangeWatch(TForm1& form) : form_(form) {
    if (monitor_.Fd() < 0) {
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(monitor_.Fd(), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
        if (monitor_.TakeChanges()) {
            form_.PortsChanged();
        }
    });
}

}  // namespace tideload
