#include "wizard_fixture.h"

namespace tideload::test {
namespace {

class ConnectionDisplayTest : public WizardTest {};

TEST_F(ConnectionDisplayTest, AtStartTheLinkIsShownDown) {
    EXPECT_EQ(form->ImageConnectToDevice.FrameIndex(), 4);
    EXPECT_EQ(form->ImageConnectToDevice.FrameList(), &form->ImageListConnectToDevice);
    EXPECT_EQ(form->ImageConnectTwoWay.FrameIndex(), 0);
    EXPECT_EQ(form->ImageConnectTwoWay.FillColor(), clCream);
    EXPECT_TRUE(form->ImageConnectTwoWay.Transparent());
    EXPECT_EQ(form->LabelConnectionStatus.Caption(), "Disconnect...");
    EXPECT_FALSE(form->LabelConnectionStatus.Enabled());
    EXPECT_EQ(form->LabelConnectionStatus.Font().Color, clBlack);
}

TEST_F(ConnectionDisplayTest, ConnectingSwingsTheLinkAndBlinksRed) {
    StartManual(device.Path());
    ASSERT_TRUE(form->TimerConnection.Enabled());
    EXPECT_EQ(form->ImageConnectToDevice.FrameIndex(), 5);

    std::vector<int> frames;
    std::vector<bool> red;
    for (int i = 0; i < 16; ++i) {
        form->TimerConnection.Tick();
        frames.push_back(form->ImageConnectTwoWay.FrameIndex());
        red.push_back(form->LabelConnectionStatus.Font().Color == clRed);
        EXPECT_EQ(form->LabelConnectionStatus.Caption(), "Connecting...");
    }
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 6, 5, 4, 3, 2, 3, 4, 5, 6}));
    EXPECT_EQ(red, (std::vector<bool>{true, true, false, false, false, false, false, true, true,
                                      true, false, false, false, false, false, true}));
}

TEST_F(ConnectionDisplayTest, IdentificationShowsConnectedInBlueAndStopsTheAnimation) {
    StartManual(device.Path());
    form->TimerConnection.Tick();
    DeviceSays("[END OF STATIC DATA]\r\n");
    form->TimerConnection.Tick();

    EXPECT_EQ(form->LabelConnectionStatus.Caption(), "Connected...");
    EXPECT_EQ(form->LabelConnectionStatus.Font().Color, clBlue);
    EXPECT_TRUE(form->LabelConnectionStatus.Enabled());
    EXPECT_EQ(form->ImageConnectTwoWay.FrameIndex(), 1);
    EXPECT_EQ(form->ImageConnectToDevice.FrameIndex(), 5);
    EXPECT_FALSE(form->TimerConnection.Enabled());
    EXPECT_EQ(form->TimerConnection.Tag(), 2);
}

TEST_F(ConnectionDisplayTest, StoppingShowsDisconnect) {
    StartManual(device.Path());
    form->TimerConnection.Tick();
    form->OpenPort.Click();
    EXPECT_EQ(form->LabelConnectionStatus.Caption(), "Disconnect...");
    EXPECT_FALSE(form->LabelConnectionStatus.Enabled());
    EXPECT_EQ(form->ImageConnectTwoWay.FrameIndex(), 0);
    EXPECT_EQ(form->ImageConnectToDevice.FrameIndex(), 4);
}

}  // namespace
}  // namespace tideload::test
