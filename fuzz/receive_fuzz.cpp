// Bytes from the device into the wizard's receive path: TForm1::CommRxChar
// on a real window whose port is a pseudo-terminal, with the line assembly,
// the bootloader version gatherer, the identity-block collector, the
// sentence layer with the device commands and the transfer, and the
// identification watch behind it, in every stage of the wizard.
//
// Input:
//   byte 0  bits 0-3: how far a well-behaved device leads the wizard first
//                     (see Lead below); 10 to 15 lead as far as 0 to 5 with
//                     automatic port detection;
//           bit 4: bootloader edition; bits 5-6: Timer1 ticks after the
//           bytes; bit 7: a class-1 device (16-bit block sums)
//   byte 1  bits 0-3: the stage set for lead 0, the blocks acknowledged for
//           lead 6; bits 4-7: timer ticks while each message box is open
//   byte 2  the size of each delivery (0 for 1024)
//   rest    the bytes the device sends
// Each input gets a fresh window; the pseudo-terminal and the program folder
// with its images are made once per process.

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "device_lines.h"
#include "engine/image_builder.h"
#include "vcl/recording_platform.h"
#include "vcl/synchronize.h"
#include "wizard/form1.h"

namespace {

using namespace tideload;
using fuzz::DeviceDbg;
using fuzz::Sentence;

[[noreturn]] void Fail(const char* what) {
    std::perror(what);
    std::abort();
}

// The device's end of the line: a pseudo-terminal whose other side the
// window opens by its path.
class DeviceEnd {
  public:
    DeviceEnd() {
        char name[256] = {};
        if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
            Fail("openpty");
        }
        termios settings{};
        tcgetattr(slave_, &settings);
        cfmakeraw(&settings);
        tcsetattr(slave_, TCSANOW, &settings);
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        path_ = name;
    }
    ~DeviceEnd() {
        close(master_);
        close(slave_);
    }
    DeviceEnd(const DeviceEnd&) = delete;
    DeviceEnd& operator=(const DeviceEnd&) = delete;

    const std::string& Path() const { return path_; }

    void Send(std::string_view bytes) const {
        while (!bytes.empty()) {
            const ssize_t written = write(master_, bytes.data(), bytes.size());
            if (written < 0 && errno != EINTR && errno != EAGAIN) {
                Fail("write to pseudo-terminal");
            }
            if (written > 0) {
                bytes.remove_prefix(static_cast<std::size_t>(written));
            }
        }
    }

    // Throws away what the window wrote.
    void Drain() const {
        char buffer[4096];
        while (read(master_, buffer, sizeof buffer) > 0) {
        }
    }

    // Nothing left over from the previous input in either direction.
    void Flush() const {
        tcflush(slave_, TCIOFLUSH);
        Drain();
    }

  private:
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
};

class ProgramFolder {
  public:
    ProgramFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tideload-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            Fail("mkdtemp");
        }
        path_ = pattern;
        std::filesystem::create_directories(path_ / "Bin");
        std::string error;
        for (int number = 700; number <= 704; ++number) {
            const auto image =
                BuildImage(SyntheticFirmware(600, static_cast<std::uint32_t>(number)));
            for (const char* suffix : {"", "_0"}) {
                const auto name = "Bin/App_" + std::to_string(number) + suffix + ".SBIN";
                if (!WriteWholeFile((path_ / name).string(), image, error)) {
                    Fail(error.c_str());
                }
            }
        }
        const std::string catalogue =
            "Bin\\App_700.SBIN,K-2.0\nBin\\App_703.SBIN,V2.4.1\n"
            "Bin\\App_700_0.SBIN,KB-2.0\nBin\\App_703_0.SBIN,B2.4.1\n";
        if (!WriteWholeFile((path_ / "Bin/Firmware.csv").string(),
                            std::span(reinterpret_cast<const std::uint8_t*>(catalogue.data()),
                                      catalogue.size()),
                            error)) {
            Fail(error.c_str());
        }
    }
    ~ProgramFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    std::string Folder() const { return path_.string() + "/"; }

  private:
    std::filesystem::path path_;
};

// The system lists the pseudo-terminal and nothing else.
class OnePort : public PortDiscovery {
  public:
    explicit OnePort(const std::string& path) { port_.Assign(path); }
    int ListPresentPorts(std::span<PortName> out) override {
        out[0] = port_;
        return 1;
    }
    int ListAvailablePorts(std::span<const PortName> present, std::span<PortName> out) override {
        int count = 0;
        for (const PortName& name : present) {
            if (name == port_) {
                out[count++] = name;
            }
        }
        return count;
    }

  private:
    PortName port_;
};

struct Surroundings {
    DeviceEnd device;
    ProgramFolder folder;
};

Surroundings& World() {
    static auto* world = new Surroundings();
    return *world;
}

std::string IdentityBlock(bool classOne) {
    return std::string(
               "[STATIC DATA]\r\nFirmware V1.0\r\nKERNEL BOOTLOADER VERSION=K1.0*\r\n"
               "DISPLAY BOOTLOADER VERSION=D1.0*\r\nS/N:(AB123)\r\n[ClassA]=") +
           (classOne ? "1" : "0") + "\r\n[MKD]Language=1,2,3,6\r\n[DEVICE DATA END]\r\n";
}

// The well-behaved device's lines arrive whole.
constexpr std::size_t kLeadDelivery = 4096;

class Session {
  public:
    Session(std::uint8_t edition, std::size_t delivery)
        : ports_(World().device.Path()),
          form_(std::make_unique<TForm1>(application_, edition, ports_)),
          delivery_(delivery) {
        World().device.Flush();
        form_->ProgramFolder = World().folder.Folder();
        // The harness delivers the bytes itself, one call per delivery, as
        // the port's event would; the event thread only keeps watching.
        form_->Comm->OnRxChar = nullptr;
    }
    ~Session() {
        form_.reset();
        World().device.Flush();
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    TForm1& Form() { return *form_; }

    // Start, then Continue on the connection page: with the port typed in,
    // or with automatic detection, which finds the one port listed.
    bool Open(bool automatic) {
        form_->SpeedButtonStart.Click();
        if (automatic) {
            form_->RadioButtonConnectionModeAuto.Click();
        } else if (!form_->cbxComPort.UserType(World().device.Path())) {
            return false;
        }
        form_->OpenPort.Click();
        SettlePortScan();
        return form_->Port().Connected();
    }

    // The ports are listed, and in automatic mode tried, on the scan's
    // thread; its list comes through the hand-overs.
    void SettlePortScan() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (form_->PortListPending() && std::chrono::steady_clock::now() < end) {
            CheckSynchronize(std::chrono::milliseconds(10));
        }
    }

    // The device sends bytes (all at once: at most a few kilobytes, which
    // the pseudo-terminal holds); the window takes them in deliveries of the
    // session's size, or of `delivery` when given.
    void Say(std::string_view bytes, std::size_t delivery = 0) {
        const std::size_t size = delivery == 0 ? delivery_ : delivery;
        // Runs the port events that earlier deliveries left queued; they find
        // nothing waiting.
        CheckSynchronize();
        World().device.Send(bytes);
        for (std::size_t left = bytes.size(); left > 0 && form_->Port().Connected();) {
            const std::size_t taken = std::min(left, size);
            form_->CommRxChar(nullptr, static_cast<std::uint32_t>(taken));
            left -= taken;
        }
        World().device.Drain();
        CheckSynchronize();
    }

    // From now on every message box lets the timers run `count` ticks while
    // it is open, as a modal box of the window does, in the middle of the
    // consumer that showed it. A box shown by one of those ticks runs no
    // further ticks.
    void TicksWhileBoxOpen(int count) {
        platform_.WhileBoxOpen = [this, count](const RecordingPlatform::Entry&) {
            if (boxDepth_ > 0) {
                return;
            }
            ++boxDepth_;
            for (int i = 0; i < count; ++i) {
                form_->Timer1.Tick();
                form_->TimerUpgrade.Tick();
            }
            --boxDepth_;
        };
    }

    void Tick(int count) {
        for (int i = 0; i < count; ++i) {
            form_->Timer1.Tick();
            form_->TimerUpgrade.Tick();
            CheckSynchronize();
            World().device.Drain();
        }
    }

  private:
    RecordingPlatform platform_;
    TApplication application_{platform_};
    OnePort ports_;
    std::unique_ptr<TForm1> form_;
    std::size_t delivery_;
    int boxDepth_ = 0;
};

// The device's acknowledgements of blocks 1 to count, after its request of
// the first. The window answers each line as it reads it, so they can come
// in one go.
std::string Acknowledgements(int count) {
    std::string lines = DeviceDbg(104, 0);
    for (int block = 1; block <= count; ++block) {
        lines += DeviceDbg(104, block);
    }
    return lines;
}

// Leads the wizard as a well-behaved device would:
//   0 the port is open and the stage is set to `stage`
//   1 connecting   2 reading the device   3 verifying it
//   4 the version page awaits the answer  5 Yes: the kernel transfer begins
//   6 `stage` blocks acknowledged         7 every kernel block acknowledged,
//     the byte sum asked for              8 the kernel programmed
//   9 the application transfer begins
void Lead(Session& session, int level, std::uint8_t stage, bool classOne) {
    TForm1& form = session.Form();
    if (level == 0) {
        form.Stage = (stage & 0x0F) % 7;
        return;
    }
    if (level >= 2) {
        session.Say("[END OF STATIC DATA]\r\n", kLeadDelivery);
        session.Tick(2);
    }
    if (level == 3) {
        session.Say(IdentityBlock(classOne), kLeadDelivery);
    }
    if (level >= 4) {
        session.Say(
            IdentityBlock(classOne) + IdentityBlock(classOne) + Sentence("GPTXT,01,01,02,any line"),
            kLeadDelivery);
    }
    if (level >= 5) {
        // The page offers Yes once it has been filled, a few ticks later.
        session.Tick(5);
        form.SpeedButtonFrmVerWantToContinueYes.Click();
    }
    std::string script;
    if (level == 6) {
        script += Acknowledgements(stage % 4);
    }
    if (level >= 7) {
        // The images hold three data blocks and the end block.
        script += Acknowledgements(4) + DeviceDbg(104, -8889);
    }
    if (level >= 8) {
        script += DeviceDbg(104, -8888);
    }
    if (level >= 9) {
        script += DeviceDbg(107, 2) + Sentence("GPTXT,01,01,02,next line") +
                  Sentence("GPTXT,01,01,02,one more");
    }
    session.Say(script, kLeadDelivery);
}

// Whether the lead got where it should; a harness that no longer leads the
// wizard there would fuzz far less than it claims.
bool Arrived(const TForm1& form, int level) {
    switch (level) {
        case 1:
            return form.Stage == StageConnecting;
        case 2:
            return form.Stage == StageReadInfo;
        case 3:
            return form.Stage == StageVerifyInfo;
        case 4:
            return form.Stage == StageVerifyInfo && form.ContinueAnswer == 99;
        case 5:
        case 6:
            return form.Stage == StageTransfer && form.TransferActive == 1 && form.UpgradePart == 1;
        case 7:
            return form.Stage == StageProgramming && form.TransferActive == 1;
        case 8:
            return form.Stage == StageTransfer && form.TransferActive == 0 && form.UpgradePart == 2;
        case 9:
            return form.Stage == StageTransfer && form.TransferActive == 1 && form.UpgradePart == 2;
        default:
            return true;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    World();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    const std::uint8_t control = data[0];
    const auto edition = static_cast<std::uint8_t>((control >> 4) & 0x01U);
    const int ticks = (control >> 5) & 0x03;
    const bool classOne = (control & 0x80U) != 0;
    const std::size_t delivery = data[2] == 0 ? 1024 : data[2];

    const bool automatic = (control & 0x0F) >= 10;
    const int level = automatic ? (control & 0x0F) - 10 : control & 0x0F;

    Session session(edition, delivery);
    if (!session.Open(automatic)) {
        std::fprintf(stderr, "the window did not open %s\n", World().device.Path().c_str());
        std::abort();
    }
    Lead(session, level, data[1], classOne);
    if (!Arrived(session.Form(), level)) {
        std::fprintf(stderr, "the lead to level %d ended in stage %d\n", level,
                     static_cast<int>(session.Form().Stage));
        std::abort();
    }
    session.TicksWhileBoxOpen(data[1] >> 4);
    session.Say(std::string_view(reinterpret_cast<const char*>(data + 3), size - 3));
    session.Tick(ticks);
    return 0;
}
