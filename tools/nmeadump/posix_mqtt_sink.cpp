// Each object as one QoS 1 message to an MQTT broker, through libmosquitto
// and its network thread. The thread reconnects on its own once a first
// connection attempt got under way; before that the live loop retries with
// a back-off. Messages that wait for the broker are kept by libmosquitto,
// up to kMaxWaiting; beyond that new objects are dropped, counted and told.

#include <mosquitto.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "backoff.h"
#include "live_sources.h"
#include "serial/unique_fd.h"

namespace tideload::nmeadump {
namespace {

// About ten minutes of a busy receiver (30 objects a second) at about 1 KB
// each: the memory stays bounded while a broker restarts.
constexpr long kMaxWaiting = 20000;
// How long the end of the run waits for the broker's acknowledgements.
constexpr std::chrono::seconds kEndLimit{5};
constexpr int kKeepAliveSeconds = 30;
constexpr int kQos = 1;
// Published and not yet acknowledged at once; the rest waits in the queue.
constexpr unsigned kInFlight = 100;

class MqttSink : public ObjectSink {
  public:
    explicit MqttSink(const MqttUrl& url)
        : url_(url),
          name_("mqtt " +
                (url.broker.host.find(':') != std::string::npos ? "[" + url.broker.host + "]"
                                                                : url.broker.host) +
                ":" + std::to_string(url.broker.port)) {
        ::mosquitto_lib_init();
    }

    ~MqttSink() override {
        Disconnect();
        if (client_ != nullptr) {
            ::mosquitto_destroy(client_);
        }
        ::mosquitto_lib_cleanup();
    }

    MqttSink(const MqttSink&) = delete;
    MqttSink& operator=(const MqttSink&) = delete;

    // False (told) when no client can be made at all.
    bool Open() {
        settled_ = UniqueFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
        if (!settled_.valid()) {
            std::fprintf(stderr, "nmeadump: %s: eventfd: %s\n", name_.c_str(),
                         std::strerror(errno));
            return false;
        }
        client_ = ::mosquitto_new(nullptr, true, this);
        if (client_ == nullptr) {
            std::fprintf(stderr, "nmeadump: %s: mosquitto_new: %s\n", name_.c_str(),
                         std::strerror(errno));
            return false;
        }
        ::mosquitto_connect_callback_set(client_, &MqttSink::OnConnect);
        ::mosquitto_disconnect_callback_set(client_, &MqttSink::OnDisconnect);
        ::mosquitto_publish_callback_set(client_, &MqttSink::OnPublish);
        ::mosquitto_reconnect_delay_set(client_, 1, 30, true);
        ::mosquitto_max_inflight_messages_set(client_, kInFlight);
        // The first attempt comes from the live loop, which starts threads
        // only once it has blocked the signals it waits for.
        retryAt_ = LiveClock::now();
        return true;
    }

    void Put(std::string_view object) override {
        if (waiting_.load() >= kMaxWaiting) {
            if (droppedNow_++ == 0) {
                std::fprintf(stderr,
                             "nmeadump: %s: %ld messages wait for the broker; new objects are "
                             "dropped until it takes them\n",
                             name_.c_str(), kMaxWaiting);
            }
            return;
        }
        if (droppedNow_ > 0) {
            std::fprintf(stderr,
                         "nmeadump: %s: %ld objects were dropped while the broker was away\n",
                         name_.c_str(), droppedNow_);
            dropped_ += droppedNow_;
            droppedNow_ = 0;
        }
        // Counted first: the acknowledgement may come before publish returns.
        ++waiting_;
        const int result =
            ::mosquitto_publish(client_, nullptr, url_.topic.c_str(),
                                static_cast<int>(object.size()), object.data(), kQos, false);
        // Without a connection libmosquitto queues a QoS 1 message all the
        // same and sends it once connected.
        if (result != MOSQ_ERR_SUCCESS && result != MOSQ_ERR_NO_CONN) {
            --waiting_;
            ++dropped_;
            std::fprintf(stderr, "nmeadump: %s: publish: %s\n", name_.c_str(),
                         ::mosquitto_strerror(result));
        }
    }

    bool Flush() override { return true; }

    LiveClock::time_point NextDue() const override {
        if (ending_.load()) {
            return ended_ ? kNever : endBy_;
        }
        return started_ ? kNever : retryAt_;
    }

    void Due(LiveClock::time_point now) override {
        if (ending_.load()) {
            ended_ = ended_ || now >= endBy_;
        } else if (!started_ && now >= retryAt_) {
            Attempt();
        }
    }

    void Watches(std::vector<Watch>& into) const override {
        if (ending_.load() && !ended_) {
            into.push_back({settled_.get(), false});
        }
    }

    void Ready(int, bool, bool) override {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t got = ::read(settled_.get(), &count, sizeof count);
        ended_ = waiting_.load() == 0;
    }

    void BeginEnd() override {
        endBy_ = LiveClock::now() + kEndLimit;
        ending_.store(true);
        ended_ = waiting_.load() == 0;
    }

    bool Ended() const override { return ended_; }

    bool Close() override {
        Disconnect();
        dropped_ += droppedNow_;
        droppedNow_ = 0;
        const long unacknowledged = waiting_.load();
        if (unacknowledged > 0) {
            std::fprintf(stderr,
                         "nmeadump: %s: %ld messages were not acknowledged by the broker within "
                         "%lld s and are lost\n",
                         name_.c_str(), unacknowledged, static_cast<long long>(kEndLimit.count()));
        }
        if (dropped_ > 0) {
            std::fprintf(stderr, "nmeadump: %s: %ld objects were dropped in all\n", name_.c_str(),
                         dropped_);
        }
        return unacknowledged == 0 && dropped_ == 0;
    }

  private:
    // The first connection: libmosquitto's thread starts once an attempt is
    // under way and keeps reconnecting from then on.
    void Attempt() {
        const int result = ::mosquitto_connect_async(client_, url_.broker.host.c_str(),
                                                     url_.broker.port, kKeepAliveSeconds);
        if (result == MOSQ_ERR_SUCCESS) {
            const int started = ::mosquitto_loop_start(client_);
            if (started == MOSQ_ERR_SUCCESS) {
                started_ = true;
                return;
            }
            std::fprintf(stderr, "nmeadump: %s: mosquitto_loop_start: %s\n", name_.c_str(),
                         ::mosquitto_strerror(started));
        }
        const std::chrono::seconds wait = backoff_.Next();
        const std::string reason =
            result == MOSQ_ERR_ERRNO ? std::strerror(errno) : ::mosquitto_strerror(result);
        std::fprintf(stderr, "nmeadump: %s: connect: %s; reconnecting in %lld s\n", name_.c_str(),
                     reason.c_str(), static_cast<long long>(wait.count()));
        retryAt_ = LiveClock::now() + wait;
    }

    void Disconnect() {
        if (!started_) {
            return;
        }
        started_ = false;
        disconnecting_.store(true);
        ::mosquitto_disconnect(client_);
        ::mosquitto_loop_stop(client_, false);
    }

    // libmosquitto's thread.
    static void OnConnect(mosquitto*, void* self, int code) {
        auto& sink = *static_cast<MqttSink*>(self);
        if (code == 0) {
            std::fprintf(stderr, "nmeadump: %s: connected\n", sink.name_.c_str());
            return;
        }
        std::fprintf(stderr, "nmeadump: %s: the broker refused the connection: %s\n",
                     sink.name_.c_str(), ::mosquitto_connack_string(code));
    }

    static void OnDisconnect(mosquitto*, void* self, int code) {
        auto& sink = *static_cast<MqttSink*>(self);
        if (sink.disconnecting_.load()) {
            return;
        }
        std::fprintf(stderr, "nmeadump: %s: connection lost (%s); reconnecting\n",
                     sink.name_.c_str(), ::mosquitto_strerror(code));
    }

    static void OnPublish(mosquitto*, void* self, int) {
        auto& sink = *static_cast<MqttSink*>(self);
        if (--sink.waiting_ == 0 && sink.ending_.load()) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const ssize_t put = ::write(sink.settled_.get(), &one, sizeof one);
        }
    }

    MqttUrl url_;
    std::string name_;
    mosquitto* client_ = nullptr;
    Backoff backoff_;
    bool started_ = false;
    LiveClock::time_point retryAt_ = kNever;
    // Published and not yet acknowledged; changed by both threads.
    std::atomic<long> waiting_{0};
    std::atomic<bool> ending_{false};
    std::atomic<bool> disconnecting_{false};
    // Made readable by libmosquitto's thread when the last message waiting
    // at the end was acknowledged.
    UniqueFd settled_;
    LiveClock::time_point endBy_ = kNever;
    bool ended_ = false;
    long droppedNow_ = 0;
    long dropped_ = 0;
};

}  // namespace

std::unique_ptr<ObjectSink> MakeMqttSink(const MqttUrl& url, std::string&) {
    auto sink = std::make_unique<MqttSink>(url);
    if (!sink->Open()) {
        return nullptr;
    }
    return sink;
}

}  // namespace tideload::nmeadump
