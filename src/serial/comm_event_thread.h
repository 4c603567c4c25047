#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>

#include "serial/comm_port.h"
#include "serial/port_error.h"
#include "vcl/synchronize.h"

namespace tideload {

// The port events a component can monitor; the order is fixed.
enum class TCommEventType {
    evBreak,
    evCts,
    evDsr,
    evError,
    evRing,
    evRlsd,
    evRxChar,
    evRxFlag,
    evTxEmpty
};
constexpr std::size_t kCommEventTypeCount = 9;
using TCommEventTypes = std::bitset<kCommEventTypeCount>;

// The event bits of a completed wait.
constexpr std::uint32_t EV_RXCHAR = 0x0001;
constexpr std::uint32_t EV_RXFLAG = 0x0002;
constexpr std::uint32_t EV_TXEMPTY = 0x0004;
constexpr std::uint32_t EV_CTS = 0x0008;
constexpr std::uint32_t EV_DSR = 0x0010;
constexpr std::uint32_t EV_RLSD = 0x0020;
constexpr std::uint32_t EV_BREAK = 0x0040;
constexpr std::uint32_t EV_ERR = 0x0080;
constexpr std::uint32_t EV_RING = 0x0100;

constexpr TCommEventTypes AllCommEvents() {
    return TCommEventTypes((1U << kCommEventTypeCount) - 1U);
}

// The sum of the event bits of the members present (all nine give 0x1FF).
std::uint32_t EventMaskOf(const TCommEventTypes& events);

// Waits for the events of one open port and hands each over to the main
// thread. On Linux it detects received bytes (EV_RXCHAR) and the loss of the
// line (EV_ERR); on Windows every event of the mask. The loss of the line (a
// pulled USB adapter, a pseudo-terminal whose far end closed) gives EV_ERR
// once; after it the thread waits only to be ended.
class TCommEventThread : public TThread {
  public:
    using TCommEvent = std::function<void(TCommEventThread* sender, std::uint32_t event_mask)>;

    // Created suspended; `port` is not owned and must stay open until the
    // thread has ended. Throws Exception when no means of waking it can be made.
    TCommEventThread(const CommPort& port, std::uint32_t suspend_time,
                     const TCommEventTypes& monitor_events);
    ~TCommEventThread() override;

    // Runs in the main thread; cleared by the component's Close.
    TCommEvent OnCommEvent;

    std::uint32_t EventMask() const { return event_mask_; }
    // Why the wait for events failed when it gave EV_ERR: on Windows the
    // code of WaitCommEvent. Empty on Linux, where the hang-up tells the loss.
    const PortError& WaitFailure() const { return wait_failure_; }
    std::uint32_t MonitoredMask() const { return monitored_; }
    std::uint32_t SuspendTime() const { return suspend_time_; }

  protected:
    void Execute() override;
    void TerminatedSet() override;

  private:
    // The system's means of waiting for the port and of being woken.
    struct Wait;

    void DoCommEvent();
    void Deliver(std::uint32_t detected);

    const CommPort& port_;
    std::uint32_t suspend_time_;
    std::uint32_t monitored_;
    std::uint32_t event_mask_ = 0;
    PortError wait_failure_;
    std::unique_ptr<Wait> wait_;
};

}  // namespace tideload
