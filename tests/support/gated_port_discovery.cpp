#include "support/gated_port_discovery.h"

namespace tideload::test {

GatedPortDiscovery::GatedPortDiscovery(std::vector<std::string> names,
                                       std::chrono::milliseconds delay)
    : names_(std::move(names)), delay_(delay) {}

int GatedPortDiscovery::ListPresentPorts(std::span<PortName> out) {
    std::unique_lock lock(mutex_);
    ++waiting_;
    opened_.wait_for(lock, delay_, [this] { return open_; });
    --waiting_;
    std::size_t count = 0;
    for (const std::string& name : names_) {
        if (count < out.size() && out[count].Assign(name)) {
            ++count;
        }
    }
    ++listed_;
    listingThread_ = std::this_thread::get_id();
    return static_cast<int>(count);
}

int GatedPortDiscovery::ListAvailablePorts(std::span<const PortName> present,
                                           std::span<PortName> out) {
    const std::lock_guard lock(mutex_);
    ++tried_;
    std::size_t count = 0;
    for (const PortName& port : present) {
        if (count < out.size()) {
            out[count++] = port;
        }
    }
    return static_cast<int>(count);
}

void GatedPortDiscovery::Open() {
    {
        const std::lock_guard lock(mutex_);
        open_ = true;
    }
    opened_.notify_all();
}

int GatedPortDiscovery::Waiting() const {
    const std::lock_guard lock(mutex_);
    return waiting_;
}

int GatedPortDiscovery::Listed() const {
    const std::lock_guard lock(mutex_);
    return listed_;
}

int GatedPortDiscovery::Tried() const {
    const std::lock_guard lock(mutex_);
    return tried_;
}

std::thread::id GatedPortDiscovery::ListingThread() const {
    const std::lock_guard lock(mutex_);
    return listingThread_;
}

}  // namespace tideload::test
