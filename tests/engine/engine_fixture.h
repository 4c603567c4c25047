#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/image_builder.h"
#include "engine/upgrade_engine.h"
#include "engine/wizard_state.h"
#include "recording_host.h"
#include "support/device_status.h"
#include "support/firmware_folder.h"
#include "support/sentence_text.h"

namespace tideload::test {

// The catalogue most cases install: the kernel App_700 and the application
// App_703.
inline constexpr const char* kCatalogueRows = "Bin\\App_700.SBIN,K-2.0\nBin\\App_703.SBIN,V2.4.1\n";

struct Identity {
    std::string firmware = "V1.0";
    std::string serial = "AB123";
    std::string classDigit = "0";
    std::string language = "1,2,3,6";
};

inline std::vector<std::string> IdentityLines(const Identity& identity) {
    std::vector<std::string> lines = {"[STATIC DATA]\r\n", "Firmware " + identity.firmware + "\r\n",
                                      "S/N:(" + identity.serial + ")\r\n"};
    if (!identity.classDigit.empty()) {
        lines.push_back("[ClassA]=" + identity.classDigit + "\r\n");
    }
    lines.push_back("[MKD]Language=" + identity.language + "\r\n");
    lines.push_back("[DEVICE DATA END]\r\n");
    return lines;
}

// An engine of its own behind a recording window, for one case of a table:
// the device is identified and the version page shows (stage 3).
struct CaseEngine {
    explicit CaseEngine(const std::string& programFolder) {
        state.ProgramFolder = programFolder;
        state.Stage = StageReadInfo;
        state.DeviceIdentified = 1;
    }

    // The receive path: the device lines first, then the sentences.
    void Feed(const std::string& line) {
        if (!engine.ConsumeDeviceLine(line.c_str())) {
            engine.ConsumeSentence(line.c_str());
        }
    }

    // The device's two readings.
    void FeedReadings(const Identity& first, const Identity& second) {
        for (const Identity& identity : {first, second}) {
            for (const auto& line : IdentityLines(identity)) {
                Feed(line);
            }
        }
    }

    WizardState state;
    RecordingHost host{state};
    UpgradeEngine engine{state, host};
};

// An engine behind a recording window, with a program folder holding Bin/.
// The wizard has identified the device and shows the version page (stage 3).
class EngineFixture : public ::testing::Test {
  protected:
    EngineFixture() {
        state.ProgramFolder = program.Folder();
        state.Stage = StageReadInfo;
        state.DeviceIdentified = 1;
    }

    // The receive path: the three engine consumers in their order.
    void Feed(const std::string& line) {
        engine.ConsumeBootloaderVersion(line.c_str());
        if (!engine.ConsumeDeviceLine(line.c_str())) {
            engine.ConsumeSentence(line.c_str());
        }
    }

    void FeedIdentity(const Identity& identity = {}) {
        for (const auto& line : IdentityLines(identity)) {
            Feed(line);
        }
    }

    // Both readings of the device, accepted.
    void AcceptDevice(const Identity& identity = {}) {
        FeedIdentity(identity);
        FeedIdentity(identity);
        ASSERT_EQ(state.DeviceInfoReady, 1);
        ASSERT_EQ(state.PreparePending, 1);
    }

    // The next line opens and checks the kernel image; the page then waits.
    void PrepareKernel(const Identity& identity = {}) {
        AcceptDevice(identity);
        Feed(Framed("GPTXT,01,01,02,any line"));
        ASSERT_EQ(state.ContinueAnswer, 99) << host.upgradeStatus;
    }

    void PressYes() {
        state.ContinueAnswer = 1;
        engine.ConsumeDeviceLine(nullptr);
    }

    // The device acknowledges every block with its number until no block
    // comes; the device asks for the first block with the status 0.
    // Returns the number of blocks; fails when more than one is in flight.
    int AcknowledgeBlocks() {
        sentCount = host.sent.size();
        Feed(DeviceDbg(104, 0));
        int blocks = 0;
        for (;;) {
            const std::size_t before = sentCount;
            sentCount = host.sent.size();
            const std::size_t fresh = sentCount - before;
            if (fresh == 0 || host.sent.back().empty() || host.sent.back()[0] == '$') {
                return blocks;
            }
            EXPECT_EQ(fresh, 1u) << "more than one block in flight after block " << blocks;
            ++blocks;
            Feed(DeviceDbg(104, blocks));
        }
    }

    FirmwareFolder program;
    WizardState state;
    RecordingHost host{state};
    UpgradeEngine engine{state, host};
    std::size_t sentCount = 0;
};

}  // namespace tideload::test
