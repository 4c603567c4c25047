#include "wizard_fixture.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "vcl/synchronize.h"

namespace tideload::test {

PseudoDevice::PseudoDevice() {
    char name[256] = {};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
        throw std::runtime_error("openpty failed");
    }
    termios settings{};
    tcgetattr(slave_, &settings);
    cfmakeraw(&settings);
    tcsetattr(slave_, TCSANOW, &settings);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    path_ = name;
}

PseudoDevice::~PseudoDevice() {
    HangUp();
    close(slave_);
}

void PseudoDevice::HangUp() {
    if (master_ >= 0) {
        close(master_);
        master_ = -1;
    }
}

std::size_t PseudoDevice::FillTowardsDevice() {
    const int flags = fcntl(slave_, F_GETFL);
    fcntl(slave_, F_SETFL, flags | O_NONBLOCK);
    const char filler[4096] = {};
    std::size_t queued = 0;
    for (const std::size_t chunk : {sizeof filler, std::size_t{1}}) {
        for (;;) {
            const ssize_t written = write(slave_, filler, chunk);
            if (written <= 0) {
                break;
            }
            queued += static_cast<std::size_t>(written);
        }
    }
    fcntl(slave_, F_SETFL, flags);
    char buffer[512];
    const ssize_t got = read(master_, buffer, sizeof buffer);
    return got > 0 ? queued - static_cast<std::size_t>(got) : queued;
}

void PseudoDevice::Send(std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(master_, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno != EINTR && errno != EAGAIN) {
            throw std::runtime_error("write to pseudo-terminal failed");
        }
        if (written > 0) {
            done += static_cast<std::size_t>(written);
        }
    }
}

std::string PseudoDevice::Received(std::chrono::milliseconds wait) {
    std::string bytes;
    pollfd ready{master_, POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(wait.count())) <= 0) {
        return bytes;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(master_, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
}

namespace {

int CopyNames(const std::vector<std::string>& names, std::span<PortName> out) {
    std::size_t count = 0;
    for (const std::string& name : names) {
        if (count == out.size()) {
            break;
        }
        out[count++].Assign(name);
    }
    return static_cast<int>(count);
}

}  // namespace

int ListedPorts::ListPresentPorts(std::span<PortName> out) {
    return failPresent ? -1 : CopyNames(present, out);
}

std::string ListedPorts::FriendlyName(const PortName& port) {
    const auto found = friendly.find(port.View());
    return found != friendly.end() ? found->second : std::string(port.View());
}

int ListedPorts::ListAvailablePorts(std::span<const PortName> present_ports,
                                    std::span<PortName> out) {
    if (failAvailable) {
        return -1;
    }
    std::vector<std::string> names;
    for (const PortName& port : present_ports) {
        for (const std::string& name : available) {
            if (port.View() == name) {
                names.push_back(name);
            }
        }
    }
    return CopyNames(names, out);
}

bool WizardTest::PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) {
            return done();
        }
        CheckSynchronize(std::chrono::milliseconds(10));
    }
    return true;
}

void WizardTest::DeviceSays(std::string_view text) {
    const std::size_t before = form->MemoRX.Lines().size();
    std::size_t lineFeeds = 0;
    for (char c : text) {
        lineFeeds += c == '\n' ? 1 : 0;
    }
    // Drain the events that earlier bytes left queued, so that the call
    // below waits for this text's lines.
    CheckSynchronize();
    device.Send(text);
    ASSERT_TRUE(PumpUntil([&] { return form->MemoRX.Lines().size() >= before + lineFeeds; }))
        << "the window did not take in: " << text;
    CheckSynchronize();
}

void WizardTest::StartManual(const std::string& port) {
    form->SpeedButtonStart.Click();
    ASSERT_TRUE(form->cbxComPort.UserType(port));
    form->OpenPort.Click();
}

const RecordingPlatform::Entry* WizardTest::LastBox() const {
    const auto& entries = platform.Entries();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->kind == RecordingPlatform::Kind::MessageBox ||
            it->kind == RecordingPlatform::Kind::ShowMessage) {
            return &*it;
        }
    }
    return nullptr;
}

int RequestCount(std::string_view wire) {
    int count = 0;
    for (std::size_t at = wire.find("$PQXN,C,DBG,700,1,"); at != std::string_view::npos;
         at = wire.find("$PQXN,C,DBG,700,1,", at + 1)) {
        ++count;
    }
    return count;
}

}  // namespace tideload::test
