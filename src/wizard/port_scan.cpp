#include "wizard/port_scan.h"

#include <algorithm>
#include <span>

namespace tideload {

PortScan::PortScan(PortDiscovery& discovery, Delivery deliver)
    : discovery_(discovery),
      deliver_(std::move(deliver)),
      known_(std::make_unique<std::array<PortName, MaxPorts>>()) {}

PortScan::~PortScan() {
    // The hand-overs that the wait runs must not reach a window that is
    // going; the base destructor could no longer reach TerminatedSet.
    stopping_ = true;
    Terminate();
    WaitFor();
}

void PortScan::Request(PortScanKind kind) {
    {
        const std::lock_guard lock(mutex_);
        requested_ = true;
        checkAvailable_ = checkAvailable_ || kind == PortScanKind::Available;
        busy_ = true;
    }
    wanted_.notify_one();
}

void PortScan::TerminatedSet() {
    // Taken, so that the scan's thread is either waiting already or sees
    // Terminated() before it waits.
    { const std::lock_guard lock(mutex_); }
    wanted_.notify_one();
}

void PortScan::Execute() {
    for (;;) {
        bool checkAvailable = false;
        {
            std::unique_lock lock(mutex_);
            wanted_.wait(lock, [this] { return requested_ || Terminated(); });
            if (Terminated()) {
                return;
            }
            checkAvailable = checkAvailable_;
            requested_ = false;
            checkAvailable_ = false;
        }
        // Each list goes to the window as a copy of its own: a hand-over that
        // the window's thread still holds is never written again.
        const auto list = std::make_shared<PortList>();
        Scan(*list, checkAvailable);
        Synchronize([this, list] { Deliver(*list); });
    }
}

void PortScan::Scan(PortList& list, bool checkAvailable) {
    const int listed = discovery_.ListPresentPorts(list.present);
    if (listed >= 0) {
        list.presentCount = std::min(listed, MaxPorts);
        for (int i = 0; i < list.presentCount; ++i) {
            const auto at = static_cast<std::size_t>(i);
            list.shownNames[at] = discovery_.FriendlyName(list.present[at]);
        }
        std::copy(list.present.begin(), list.present.end(), known_->begin());
        knownCount_ = list.presentCount;
    }
    if (!checkAvailable) {
        return;
    }
    list.availabilityChecked = true;
    if (knownCount_ > 0) {
        const std::span<const PortName> present(known_->data(),
                                                static_cast<std::size_t>(knownCount_));
        const int available = discovery_.ListAvailablePorts(present, list.available);
        list.availableCount = available < 0 ? -1 : std::min(available, MaxPorts);
    }
}

void PortScan::Deliver(const PortList& list) {
    if (stopping_) {
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        busy_ = requested_;
    }
    deliver_(list);
}

}  // namespace tideload
