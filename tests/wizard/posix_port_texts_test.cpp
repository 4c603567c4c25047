#include "wizard/port_texts.h"

#include "wizard_fixture.h"

namespace tideload::test {
namespace {

// On Linux a port is named, not numbered: a bare number would become /dev/7.
class PosixPortTextsTest : public WizardTest {};

TEST_F(PosixPortTextsTest, TheManualNoticeAsksForAPortName) {
    form->SpeedButtonStart.Click();
    form->RadioButtonConnectionModeAuto.Click();
    form->RadioButtonConnectionModeManual.Click();
    EXPECT_EQ(form->StaticTextSerialPortNote2.Caption(),
              "Notice: When the desired serial port is not listed in the drop down menu, type its "
              "name (for example ttyUSB0) or its path in the blank field to establish connection.");
    EXPECT_EQ(form->StaticTextSerialPortNote2.Caption(), ManualPortNotice());
}

TEST_F(PosixPortTextsTest, ATypedBareNumberGetsAClearError) {
    StartManual("7");
    const auto* box = LastBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text,
              "There is no serial port named \"7\". Type the port's name, for example ttyUSB0 or "
              "ttyS1, or its path.");
    EXPECT_EQ(box->caption, "Warning");
    EXPECT_FALSE(form->Port().Connected());
    EXPECT_EQ(form->Stage, StageIdle);
    EXPECT_EQ(form->OpenPort.Caption(), "Continue");
}

TEST_F(PosixPortTextsTest, NamesAndPathsPass) {
    struct Case {
        const char* legend;
        const char* typed;
        bool refused;
    };
    const Case cases[] = {
        {"bare number", "7", true},
        {"bare number with leading zero", "07", true},
        {"device name", "ttyUSB0", false},
        {"path", "/dev/serial/by-id/usb-FTDI-if00-port0", false},
        {"name ending in digits", "ttyS10", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(!TypedPortError(c.typed).empty(), c.refused) << c.legend;
    }
}

}  // namespace
}  // namespace tideload::test
