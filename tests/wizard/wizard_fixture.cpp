#include "wizard_fixture.h"

#include "support/sentence_text.h"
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

void WizardTest::StartTransfer(const FirmwareFolder& package) {
    package.InstallImage("App_700.SBIN", std::vector<std::uint8_t>(300, 1));
    package.InstallImage("App_703.SBIN", std::vector<std::uint8_t>(30, 2));
    package.InstallCatalogue("Bin\\App_700.SBIN,K2\nBin\\App_703.SBIN,V2.4.1\n");
    form->ProgramFolder = package.Folder();
    StartManual(device.Path());
    DeviceSays("[END OF STATIC DATA]\r\n");
    Tick(2);
    ASSERT_EQ(form->Stage, StageReadInfo);
    const std::string identity =
        "[STATIC DATA]\r\nFirmware V1.0\r\nS/N:(AB123)\r\n[ClassA]=0\r\n"
        "[MKD]Language=1,2,3,6\r\n[DEVICE DATA END]\r\n";
    DeviceSays(identity + identity);
    ASSERT_EQ(form->DeviceInfoReady, 1);
    DeviceSays(Framed("GPTXT,01,01,02,prepare"));
    Tick(5);
    ASSERT_TRUE(form->SpeedButtonFrmVerWantToContinueYes.Visible());
    form->SpeedButtonFrmVerWantToContinueYes.Click();
    ASSERT_EQ(form->Stage, StageTransfer);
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
