#pragma once

#include <array>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "vcl/synchronize.h"
#include "wizard/port_discovery.h"

namespace tideload {

// What one scan of the serial ports found.
struct PortList {
    // The ports the system lists, in natural order; -1 when it could not be
    // asked (the window keeps its old list).
    int presentCount = -1;
    std::array<PortName, MaxPorts> present{};
    // What the port box shows for each present port.
    std::array<std::string, MaxPorts> shownNames{};
    // Whether the ports were tried for exclusive use; availableCount is then
    // how many opened, in the present ports' order (-1 when the check could
    // not be made at all).
    bool availabilityChecked = false;
    int availableCount = 0;
    std::array<PortName, MaxPorts> available{};
};

enum class PortScanKind {
    Present,    // the ports the system lists; none is opened
    Available,  // and which of them open for exclusive use now
};

// Lists the serial ports on a thread of its own and hands each list to the
// window's thread (Synchronize). The system may be slow to answer, and
// whether a port is free is known only by opening it, which takes seconds
// for a Bluetooth port: the window goes on answering meanwhile.
class PortScan : public TThread {
  public:
    using Delivery = std::function<void(const PortList& list)>;

    // `discovery` is used from the scan's thread alone once it is started.
    PortScan(PortDiscovery& discovery, Delivery deliver);
    // Stops the thread; a list not yet delivered is dropped.
    ~PortScan() override;
    PortScan(const PortScan&) = delete;
    PortScan& operator=(const PortScan&) = delete;

    // Window thread: asks for a list. A request made while a scan is under
    // way is served by one more scan after it, the ports tried if either
    // request wanted that.
    void Request(PortScanKind kind);
    // Window thread: a list asked for has not been delivered yet.
    bool Busy() const { return busy_; }

  protected:
    void Execute() override;
    void TerminatedSet() override;

  private:
    void Scan(PortList& list, bool checkAvailable);
    void Deliver(const PortList& list);

    PortDiscovery& discovery_;
    Delivery deliver_;
    std::mutex mutex_;
    std::condition_variable wanted_;
    bool requested_ = false;       // guarded by mutex_
    bool checkAvailable_ = false;  // guarded by mutex_
    bool busy_ = false;            // window thread
    bool stopping_ = false;        // window thread
    // The scan's thread's last list of present ports, tried when the system
    // cannot be asked.
    std::unique_ptr<std::array<PortName, MaxPorts>> known_;
    int knownCount_ = 0;
};

}  // namespace tideload
