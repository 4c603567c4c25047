#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "wizard/port_discovery.h"

namespace tideload::test {

// A system that is slow to list its serial ports: each listing of the
// present ports is held at a gate until the test opens it, or until
// `delay` has passed. Every port listed is free. Safe to ask from any
// thread.
class GatedPortDiscovery : public PortDiscovery {
  public:
    explicit GatedPortDiscovery(std::vector<std::string> names,
                                std::chrono::milliseconds delay = std::chrono::hours(1));

    int ListPresentPorts(std::span<PortName> out) override;
    int ListAvailablePorts(std::span<const PortName> present, std::span<PortName> out) override;

    // Lets the held listing and every later one through.
    void Open();
    // Listings held at the gate now; listings finished; availability checks.
    int Waiting() const;
    int Listed() const;
    int Tried() const;
    // The thread of the last listing.
    std::thread::id ListingThread() const;

  private:
    const std::vector<std::string> names_;
    const std::chrono::milliseconds delay_;
    mutable std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
    int waiting_ = 0;
    int listed_ = 0;
    int tried_ = 0;
    std::thread::id listingThread_;
};

}  // namespace tideload::test
