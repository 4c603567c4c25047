/*
 * Runs the simulator's single-threaded event loop. Each pass feeds paced host bytes into the
 * model, checks for a hang-up, ticks the model, moves paced, noised device bytes into wire_ and on
 * to the master, and decides whether a post-upgrade run is over. It then sleeps in ppoll until the
 * earliest of the model's deadline, the pacers' next slots, the confirmation timeout or the linger
 * poll, or until the master or the stop descriptor is ready. Reads land in incoming_ through the
 * incoming noise.
 */
#include "tidesim/sim_loop.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace tideload::sim {
namespace {

// kLingerSettle is the quiet time after the last write before an empty host queue counts as read;
// kLingerPoll caps the sleep while lingering, because no descriptor event reports the host
// reading.
constexpr std::chrono::milliseconds kLingerSettle{100};
constexpr std::chrono::milliseconds kLingerPoll{20};
constexpr std::uint32_t kHostToDeviceStream = 1;
constexpr std::uint32_t kDeviceToHostStream = 2;

timespec ToTimespec(std::chrono::nanoseconds duration) {
    // A deadline already past gives a zero timeout, so ppoll returns at once instead of getting a
    // negative time.
    if (duration.count() < 0) {
        duration = std::chrono::nanoseconds(0);
    }
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration);
    timespec value{};
    value.tv_sec = static_cast<time_t>(seconds.count());
    value.tv_nsec = static_cast<long>((duration - seconds).count());
    return value;
}

}  // namespace

SimLoop::SimLoop(DeviceModel& model, PtyLink& link, LoopOptions options, DeviceObserver& observer)
    : model_(model),
      link_(link),
      options_(options),
      observer_(observer),
      outgoing_pacer_(options.baud),
      incoming_pacer_(options.baud),
      incoming_noise_(options.noise, kHostToDeviceStream),
      outgoing_noise_(options.noise, kDeviceToHostStream) {}

SimLoop::End SimLoop::Run(int stop_fd) {
    // The noise counts are logged on every way out of Serve.
    const End end = Serve(stop_fd);
    LogNoise();
    return end;
}

SimLoop::End SimLoop::Serve(int stop_fd) {
    while (true) {
        TimePoint now = SteadyClock::now();
        // Input is fed before the hang-up check and the tick, so the model acts on the bytes due
        // at now.
        FeedIncoming(now);
        if (model_.HangUpRequested()) {
            link_.Close();
            observer_.Log("link: pseudo-terminal closed (hang-up)");
            return End::HungUp;
        }
        // The second argument is true once more than kHostBacklog bytes wait unread on the host
        // side.
        model_.Tick(now, link_.UnreadByHost() > kHostBacklog);
        bool write_blocked = false;
        if (!WriteOutgoing(now, write_blocked)) {
            return End::LinkError;
        }
        if (End end{}; UpgradeOver(now, end)) {
            return end;
        }

        TimePoint deadline = model_.NextDeadline();
        const ByteQueue& transmit = model_.Transmit();
        // A partial write leaves bytes in wire_, and the loop retries at once; when the master is
        // full it waits for POLLOUT instead.
        if (!wire_.Empty() && !write_blocked) {
            deadline = now;  // the pseudo-terminal took only part of the last write
        } else if (!transmit.Empty() && !write_blocked) {
            // Wake when the next chunk of up to kChunk bytes may pass, not at every single byte's
            // slot.
            deadline = std::min(deadline,
                                outgoing_pacer_.ReadyFor(std::min(transmit.Size(), kChunk), now));
        }
        // Once the post-upgrade restart is known and no identity request has come, wake at the
        // confirmation timeout so UpgradeOver can end the run as unconfirmed.
        if (options_.exit_after_upgrade && !model_.IdentityAnsweredAfterUpgrade() &&
            model_.RestartedAfterUpgrade() != TimePoint::max()) {
            deadline = std::min(deadline, model_.RestartedAfterUpgrade() + options_.confirm_wait);
        }
        if (!incoming_.Empty()) {
            deadline = std::min(deadline,
                                incoming_pacer_.ReadyFor(std::min(incoming_.Size(), kChunk), now));
        }
        if (lingering_) {
            deadline = std::min(deadline, now + kLingerPoll);
        }

        pollfd fds[2] = {};
        fds[0].fd = link_.Master();
        // POLLIN only while incoming_ has room, which keeps the room ReadIncoming computes above
        // zero.
        fds[0].events = static_cast<short>((incoming_.Size() < kIncomingLimit ? POLLIN : 0) |
                                           (write_blocked ? POLLOUT : 0));
        fds[1].fd = stop_fd;
        fds[1].events = POLLIN;
        timespec timeout{};
        const timespec* wait = nullptr;
        // With no deadline at all, ppoll waits with no timeout.
        if (deadline != TimePoint::max()) {
            timeout = ToTimespec(deadline - SteadyClock::now());
            wait = &timeout;
        }
        const int ready = ::ppoll(fds, 2, wait, nullptr);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            observer_.Log(std::string("link: poll: ") + std::strerror(errno));
            return End::LinkError;
        }
        // A stop request wins over any I/O ready in the same pass.
        if (fds[1].revents != 0) {
            return End::Stopped;
        }
        if ((fds[0].revents & POLLIN) != 0) {
            if (!ReadIncoming()) {
                return End::LinkError;
            }
        } else if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            // The slave stays open in the link, so this is no host going away
            // but a broken pseudo-terminal; polling it again would spin.
            observer_.Log("link: pseudo-terminal reports an error");
            return End::LinkError;
        }
    }
}

bool SimLoop::UpgradeOver(TimePoint now, End& end) {
    // The run is not over while replies are pending or bytes sit in wire_, so the host is sent
    // everything the model produced.
    if (!options_.exit_after_upgrade || !model_.UpgradeComplete() || model_.HasPendingReplies() ||
        !wire_.Empty()) {
        return false;
    }
    const TimePoint restarted = model_.RestartedAfterUpgrade();
    // Example: with confirm_wait 10000 ms and a restart at t, a run with no identity request ends
    // unconfirmed at t + 10 s at the earliest, and later if the linger is not done.
    if (model_.IdentityAnsweredAfterUpgrade()) {
        end = End::UpgradeComplete;
    } else if (restarted != TimePoint::max() && now - restarted >= options_.confirm_wait) {
        end = End::UpgradeUnconfirmed;
    } else {
        return false;
    }
    // Lingering starts on the first pass that knows the outcome and holds the end until the host
    // drains its queue or linger runs out.
    if (!LingerDone(now)) {
        return false;
    }
    if (end == End::UpgradeComplete) {
        observer_.Log("link: upgrade complete and the new identity answered, ending");
    } else {
        char text[160];
        std::snprintf(text, sizeof text,
                      "link: upgrade complete, but no device-information request within %lld ms "
                      "of the restart; ending",
                      static_cast<long long>(options_.confirm_wait.count()));
        observer_.Log(text);
    }
    return true;
}

void SimLoop::LogNoise() {
    struct Direction {
        const char* name;
        const LineNoise& noise;
    };
    const Direction directions[] = {
        {"host->device", incoming_noise_},
        {"device->host", outgoing_noise_},
    };
    for (const Direction& direction : directions) {
        // A direction whose noise is not active is not logged.
        if (!direction.noise.Active()) {
            continue;
        }
        char text[160];
        std::snprintf(text, sizeof text,
                      "line noise %s: %" PRIu64 " bytes, %" PRIu64 " flipped, %" PRIu64 " dropped",
                      direction.name, direction.noise.Passed(), direction.noise.Flipped(),
                      direction.noise.Dropped());
        observer_.Log(text);
    }
}

void SimLoop::FeedIncoming(TimePoint now) {
    if (incoming_.Empty()) {
        return;
    }
    // Arm marks the bytes as waiting from now, so a line idle until now earns no burst credit.
    incoming_pacer_.Arm(now);
    const std::size_t count = std::min(incoming_pacer_.Allowed(now), incoming_.Size());
    if (count == 0) {
        return;
    }
    const std::string_view bytes = incoming_.Front().substr(0, count);
    model_.Receive(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                   now);
    incoming_.Consume(count);
    // more_waiting tells the pacer whether the next byte's slot follows on from these or the line
    // goes idle.
    incoming_pacer_.Passed(count, now, !incoming_.Empty());
}

bool SimLoop::WriteOutgoing(TimePoint now, bool& blocked) {
    ByteQueue& transmit = model_.Transmit();
    // New bytes are taken from the model only once wire_ is empty, so pacing and noise never run
    // ahead of what the pseudo-terminal accepts.
    if (wire_.Empty() && !transmit.Empty()) {
        outgoing_pacer_.Arm(now);
        const std::size_t count = std::min(outgoing_pacer_.Allowed(now), transmit.Size());
        if (count > 0) {
            outgoing_noise_.Pass(transmit.Front().substr(0, count), wire_);
            transmit.Consume(count);
            outgoing_pacer_.Passed(count, now, !transmit.Empty());
        }
    }
    if (wire_.Empty()) {
        return true;
    }
    const ssize_t written = ::write(link_.Master(), wire_.Front().data(), wire_.Size());
    if (written > 0) {
        wire_.Consume(static_cast<std::size_t>(written));
        // last_write_ feeds the settle check in LingerDone.
        last_write_ = now;
        return true;
    }
    if (written < 0 && (errno == EAGAIN || errno == EINTR)) {
        // EINTR is retried on the next pass without marking the write blocked; EAGAIN makes the
        // loop wait for POLLOUT.
        blocked = errno == EAGAIN;
        return true;
    }
    observer_.Log(std::string("link: write: ") + std::strerror(errno));
    return false;
}

bool SimLoop::ReadIncoming() {
    char buffer[kIncomingLimit];
    const std::size_t room = kIncomingLimit - incoming_.Size();
    // Reads at most the room left, keeping incoming_ within kIncomingLimit bytes as read, before
    // the noise acts on them.
    const ssize_t count = ::read(link_.Master(), buffer, room);
    if (count > 0) {
        incoming_noise_.Pass(std::string_view(buffer, static_cast<std::size_t>(count)), incoming_);
        return true;
    }
    if (count < 0 && (errno == EAGAIN || errno == EINTR)) {
        return true;
    }
    // End of file from the master counts as a link error, since the link keeps the slave open
    // itself.
    observer_.Log(count == 0 ? std::string("link: read: end of file")
                             : std::string("link: read: ") + std::strerror(errno));
    return false;
}

bool SimLoop::LingerDone(TimePoint now) {
    if (!lingering_) {
        lingering_ = true;
        linger_start_ = now;
    }
    // The linger ends by timeout whatever the host does; before that, it ends only when the host
    // has read everything and nothing was written for kLingerSettle.
    if (now - linger_start_ >= options_.linger) {
        return true;
    }
    return link_.UnreadByHost() == 0 && now - last_write_ >= kLingerSettle;
}

}  // namespace tideload::sim
