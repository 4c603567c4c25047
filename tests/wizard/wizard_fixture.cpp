#include "wizard_fixture.h"

#include "vcl/synchronize.h"

namespace tideload::test {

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
    ++availabilityChecks;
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

void WizardTest::DeviceSays(std::string_view text) {
    const std::size_t before = form->MemoRX.Lines().size();
    std::size_t lineFeeds = 0;
    for (char c : text) {
        lineFeeds += c == '\n' ? 1 : 0;
    }
    // Drain the events that earlier bytes left queued, so that the call
    // below waits for this text's lines.
    CheckSynchronize();
    ASSERT_TRUE(device.Write(text));
    ASSERT_TRUE(PumpUntil([&] { return form->MemoRX.Lines().size() >= before + lineFeeds; }))
        << "the window did not take in: " << text;
    CheckSynchronize();
}

void WizardTest::SettlePortScan() {
    ASSERT_TRUE(PumpUntil([&] { return !form->PortListPending(); }))
        << "the port scan did not hand its list over";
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
