#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "serial/unique_fd.h"
#include "vcl/synchronize.h"

namespace tideload::test {

// A pseudo-terminal whose slave the code under test opens by its path; the
// test plays the far end on the master.
class PtyPair {
  public:
    PtyPair() {
        int master = -1;
        int slave = -1;
        char name[128] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) == 0) {
            master_.reset(master);
            path_ = name;
            // Left as the kernel made it: the code under test must make the
            // slave raw itself (the master shares the slave's settings).
            ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
            // While nobody holds the slave, writes on the master are lost;
            // the test closes this only when the component holds it.
            slave_.reset(slave);
        }
    }

    bool ok() const { return master_.valid(); }
    const std::string& path() const { return path_; }
    int master() const { return master_.get(); }
    void release_slave() { slave_.reset(); }
    void close_master() { master_.reset(); }

    bool write(const std::vector<std::uint8_t>& bytes) const {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t put = ::write(master_.get(), bytes.data() + done, bytes.size() - done);
            if (put > 0) {
                done += static_cast<std::size_t>(put);
            } else if (put < 0 && errno == EAGAIN) {
                pollfd entry{master_.get(), POLLOUT, 0};
                if (::poll(&entry, 1, 1000) <= 0) {
                    return false;
                }
            } else {
                return false;
            }
        }
        return true;
    }

    // Reads until `count` bytes came or a second passed without any.
    std::vector<std::uint8_t> read(std::size_t count) const {
        std::vector<std::uint8_t> bytes;
        while (bytes.size() < count) {
            pollfd entry{master_.get(), POLLIN, 0};
            if (::poll(&entry, 1, 1000) <= 0) {
                break;
            }
            std::uint8_t chunk[512];
            const ssize_t got = ::read(master_.get(), chunk, sizeof chunk);
            if (got <= 0) {
                break;
            }
            bytes.insert(bytes.end(), chunk, chunk + got);
        }
        return bytes;
    }

  private:
    UniqueFd master_;
    UniqueFd slave_;
    std::string path_;
};

// Runs hand-overs until `done` holds or the limit passes.
inline bool PumpUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::milliseconds(3000)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        CheckSynchronize(std::chrono::milliseconds(10));
    }
    return true;
}

// Runs hand-overs for a while, for tests that check nothing more arrives.
inline void PumpFor(std::chrono::milliseconds span) {
    const auto deadline = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < deadline) {
        CheckSynchronize(std::chrono::milliseconds(10));
    }
}

// CPU time that threads other than the caller use while the caller sleeps.
inline std::chrono::milliseconds OtherThreadsCpuOver(std::chrono::milliseconds span) {
    const auto cpu_now = [] {
        timespec process{};
        timespec self{};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &process);
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &self);
        const auto ns = [](const timespec& t) {
            return std::chrono::nanoseconds(static_cast<long long>(t.tv_sec) * 1000000000LL +
                                            t.tv_nsec);
        };
        return ns(process) - ns(self);
    };
    const auto before = cpu_now();
    std::this_thread::sleep_for(span);
    return std::chrono::duration_cast<std::chrono::milliseconds>(cpu_now() - before);
}

// A block of the size the transfer sends, holding the bytes that a terminal
// would treat specially if it were not raw.
inline std::vector<std::uint8_t> BinaryBlock(std::size_t size) {
    std::vector<std::uint8_t> block(size);
    for (std::size_t i = 0; i < size; ++i) {
        block[i] = static_cast<std::uint8_t>((i * 7 + 3) & 0xFF);
    }
    const std::uint8_t special[] = {0x00, 0x0A, 0x0D, 0x11, 0x13, 0x03, 0x04, 0x1A, 0x7F, 0xFF};
    for (std::size_t i = 0; i < sizeof special && i * 3 < size; ++i) {
        block[i * 3] = special[i];
    }
    block[size - 1] = 0x0A;
    return block;
}

}  // namespace tideload::test
