// A running transfer: the question that closing asks, and the transfer
// guard begun when the first block is due and ended on every way out.

#include "support/device_status.h"
#include "wizard_fixture.h"

namespace tideload::test {
namespace {

using Calls = std::vector<std::string>;

constexpr const char* kSendingQuestion =
    "An upgrade is running: the new firmware is being sent to the transponder.\n"
    "Closing now stops the upgrade part-way and can leave the transponder without working "
    "firmware until the upgrade is run again.\n\nClose anyway?";
constexpr const char* kProgrammingQuestion =
    "An upgrade is running: the transponder is programming its flash.\n"
    "Closing now stops the upgrade part-way and can leave the transponder without working "
    "firmware until the upgrade is run again. If you close, leave it powered for at least 5 "
    "minutes before you restart it.\n\nClose anyway?";

// The device of StartTransfer: a kernel of three blocks, an application of one.
class RunningTransferTest : public WizardTest {
  protected:
    void TickUpgrade(int count) {
        for (int i = 0; i < count; ++i) {
            form->TimerUpgrade.Tick();
        }
    }
    // The device acknowledges blocks up to `last` of the part in hand (0: it
    // asks for the first block).
    void AcknowledgeUpTo(int last) {
        for (int status = 0; status <= last; ++status) {
            DeviceSays(DeviceDbg(104, status));
        }
    }
    // The end block acknowledged, the byte sum asked for and the part
    // programmed.
    void ProgramPart() {
        DeviceSays(DeviceDbg(104, form->BlockTotal));
        DeviceSays(DeviceDbg(104, -8889));
        DeviceSays(DeviceDbg(104, -8888));
    }
    // From the kernel's first block to the application programmed.
    void RunToTheEnd() {
        AcknowledgeUpTo(2);
        ProgramPart();
        ASSERT_EQ(form->UpgradePart, 2);
        ASSERT_EQ(guard.calls, Calls{"Begin"}) << "the kernel alone is no working firmware";
        // The device asks for the application until its block count comes.
        for (int i = 0; i < 3; ++i) {
            DeviceSays(DeviceDbg(107, 2));
        }
        ASSERT_EQ(form->TransferActive, 1);
        AcknowledgeUpTo(form->BlockTotal - 1);
        ProgramPart();
        ASSERT_EQ(form->UpgradeFinished, 1);
    }
    // The close box that was asked last.
    const RecordingPlatform::Entry& Question() const {
        const RecordingPlatform::Entry* box = LastBox();
        EXPECT_NE(box, nullptr);
        static const RecordingPlatform::Entry none{};
        return box != nullptr ? *box : none;
    }

    FirmwareFolder package;
};

struct CloseCase {
    const char* legend;
    std::int32_t stage;
    std::uint8_t finished;
    bool transfer;  // the transfer question, not the plain one
};

void PrintTo(const CloseCase& c, std::ostream* out) {
    *out << c.legend;
}

class CloseQuestionTest : public RunningTransferTest,
                          public ::testing::WithParamInterface<CloseCase> {};

// Outside stages 5 and 6 (and once the last part is programmed) the old
// question stays as it was, OK first; inside, Enter answers Cancel.
TEST_P(CloseQuestionTest, AsksForTheStageItIsIn) {
    const CloseCase& c = GetParam();
    form->Stage = c.stage;
    form->UpgradeFinished = c.finished;
    platform.ScriptAnswer(TModalResult::Cancel);
    form->Close();

    const RecordingPlatform::Entry& box = Question();
    EXPECT_EQ(box.kind, RecordingPlatform::Kind::MessageBox);
    EXPECT_EQ(box.buttons, TMsgButtons::OkCancel);
    EXPECT_EQ(box.icon, TMsgIcon::Warning);
    if (c.transfer) {
        EXPECT_EQ(box.caption, "Upgrade running");
        EXPECT_EQ(box.text.rfind("An upgrade is running: ", 0), 0u) << box.text;
        EXPECT_NE(box.text.find("can leave the transponder without working firmware"),
                  std::string::npos)
            << box.text;
        EXPECT_TRUE(box.text.ends_with("\n\nClose anyway?")) << box.text;
        EXPECT_EQ(box.defaultAnswer, TModalResult::Cancel);
    } else {
        EXPECT_EQ(box.caption, "Exit!     ");
        EXPECT_EQ(box.text, "Are you sure to exit?");
        EXPECT_EQ(box.defaultAnswer, TModalResult::Ok);
    }
    EXPECT_FALSE(form->Closed());
    EXPECT_EQ(form->Stage, c.stage);
}

INSTANTIATE_TEST_SUITE_P(
    Stages, CloseQuestionTest,
    ::testing::Values(CloseCase{"at_rest", StageIdle, 0, false},
                      CloseCase{"starting", StageStarting, 0, false},
                      CloseCase{"connecting", StageConnecting, 0, false},
                      CloseCase{"reading_the_device", StageReadInfo, 0, false},
                      CloseCase{"version_page", StageVerifyInfo, 0, false},
                      CloseCase{"blocks_in_flight", StageTransfer, 0, true},
                      CloseCase{"device_programming", StageProgramming, 0, true},
                      CloseCase{"finished_and_confirming", StageProgramming, 1, false}),
    [](const ::testing::TestParamInfo<CloseCase>& param) { return param.param.legend; });

// Enter on the question (the recorder's unscripted answer) is Cancel: the
// window, the port and the transfer all go on.
TEST_F(RunningTransferTest, EnterOnTheQuestionLetsTheTransferGoOn) {
    ASSERT_NO_FATAL_FAILURE(StartTransfer(package));
    AcknowledgeUpTo(0);
    ASSERT_EQ(form->BlockNumber, 1);

    form->Close();
    EXPECT_EQ(Question().text, kSendingQuestion);
    EXPECT_EQ(Question().caption, "Upgrade running");
    EXPECT_FALSE(form->Closed());
    EXPECT_FALSE(application.Terminated());
    EXPECT_TRUE(form->Port().Connected());
    EXPECT_EQ(guard.calls, Calls{"Begin"});

    DeviceSays(DeviceDbg(104, 1));
    EXPECT_EQ(form->BlockNumber, 2) << "the next block left after the question";
    EXPECT_EQ(form->Stage, StageTransfer);
}

// The end block is in flight, and later the kernel is programmed while the
// application is not yet asked for: both are the device's own programming.
TEST_F(RunningTransferTest, TheQuestionSaysWhenTheDeviceProgramsItsFlash) {
    ASSERT_NO_FATAL_FAILURE(StartTransfer(package));
    AcknowledgeUpTo(2);
    ASSERT_TRUE(form->Engine().DeviceProgramming());
    form->Close();
    EXPECT_EQ(Question().text, kProgrammingQuestion);

    ProgramPart();
    ASSERT_EQ(form->UpgradePart, 2);
    form->Close();
    EXPECT_EQ(Question().text, kProgrammingQuestion) << "between the kernel and the application";
    EXPECT_EQ(Question().defaultAnswer, TModalResult::Cancel);
    EXPECT_FALSE(form->Closed());
    EXPECT_EQ(guard.calls, Calls{"Begin"});
}

TEST_F(RunningTransferTest, ClosingAnywayEndsTheGuardOnceAndClosesThePort) {
    ASSERT_NO_FATAL_FAILURE(StartTransfer(package));
    AcknowledgeUpTo(1);
    platform.ScriptAnswer(TModalResult::Ok);
    form->Close();
    EXPECT_TRUE(form->Closed());
    EXPECT_TRUE(application.Terminated());
    EXPECT_FALSE(form->Port().Connected());
    EXPECT_EQ(guard.calls, (Calls{"Begin", "End"}));

    form->ResetUpgradeState();
    form->Stage = StageTransfer;
    EXPECT_EQ(guard.calls, (Calls{"Begin", "End"})) << "a closed window begins nothing";
}

TEST_F(RunningTransferTest, NothingIsGuardedBeforeTheFirstBlockIsDue) {
    package.InstallImage("App_700.SBIN", std::vector<std::uint8_t>(300, 1));
    form->Stage = StageVerifyInfo;
    form->Stage = StageIdle;
    EXPECT_TRUE(guard.calls.empty());
    ASSERT_NO_FATAL_FAILURE(StartTransfer(package));
    EXPECT_EQ(guard.calls, Calls{"Begin"});
}

enum class Way {
    ApplicationProgrammed,
    DeviceReportsFailure,
    DeviceCountsABlockNeverSent,
    LineLost,
    NoBlockMoves,
    ProgrammingTakesTooLong,
    WindowDestroyed,
};

struct WayOut {
    const char* legend;
    Way way;
};

void PrintTo(const WayOut& way, std::ostream* out) {
    *out << way.legend;
}

class TransferWayOutTest : public RunningTransferTest,
                           public ::testing::WithParamInterface<WayOut> {
  protected:
    void Leave(Way way) {
        switch (way) {
            case Way::ApplicationProgrammed:
                RunToTheEnd();
                return;
            case Way::DeviceReportsFailure:
                AcknowledgeUpTo(0);
                DeviceSays(DeviceDbg(104, -4444));
                return;
            case Way::DeviceCountsABlockNeverSent:
                AcknowledgeUpTo(0);
                DeviceSays(DeviceDbg(104, 7));
                return;
            case Way::LineLost:
                AcknowledgeUpTo(0);
                device.CloseMaster();
                ASSERT_TRUE(PumpUntil([&] { return form->Stage == StageIdle; }));
                return;
            case Way::NoBlockMoves:
                AcknowledgeUpTo(0);
                TickUpgrade(TForm1::StallLimitTicks + 2);
                return;
            case Way::ProgrammingTakesTooLong:
                AcknowledgeUpTo(2);
                TickUpgrade(TForm1::ProgrammingLimitTicks + 2);
                return;
            case Way::WindowDestroyed:
                form.reset();
                return;
        }
    }
};

TEST_P(TransferWayOutTest, EndsTheGuardOnce) {
    ASSERT_NO_FATAL_FAILURE(StartTransfer(package));
    ASSERT_EQ(guard.calls, Calls{"Begin"});
    ASSERT_NO_FATAL_FAILURE(Leave(GetParam().way));
    EXPECT_EQ(guard.calls, (Calls{"Begin", "End"}));
    if (form) {
        EXPECT_FALSE(form->TransferRunning());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, TransferWayOutTest,
    ::testing::Values(WayOut{"application_programmed", Way::ApplicationProgrammed},
                      WayOut{"device_reports_failure", Way::DeviceReportsFailure},
                      WayOut{"device_counts_a_block_never_sent", Way::DeviceCountsABlockNeverSent},
                      WayOut{"line_lost", Way::LineLost},
                      WayOut{"no_block_moves", Way::NoBlockMoves},
                      WayOut{"programming_takes_too_long", Way::ProgrammingTakesTooLong},
                      WayOut{"window_destroyed", Way::WindowDestroyed}),
    [](const ::testing::TestParamInfo<WayOut>& param) { return param.param.legend; });

}  // namespace
}  // namespace tideload::test
