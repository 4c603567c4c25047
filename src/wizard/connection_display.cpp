#include "wizard/form1.h"

namespace tideload {

namespace {

// Frames of ImageListConnectToDevice: the device picture sits at frame 4
// (not connected) and 5 (connecting or connected).
constexpr int DeviceFrameOffset = 4;
constexpr int HighestSwingFrame = 7;
constexpr int LowestSwingFrame = 2;
constexpr int BlinkPeriod = 8;
constexpr int BlinkRedTicks = 3;

}  // namespace

void TForm1::ShowConnectionState(int frame, const std::string& text) {
    DrawImageFrame(frame + DeviceFrameOffset, ImageConnectToDevice, ImageListConnectToDevice);
    DrawImageFrame(frame, ImageConnectTwoWay, ImageListConnectTwoWay);
    if (text == TextDisconnect) {
        LabelConnectionStatus.SetFontColor(clBlack);
        LabelConnectionStatus.SetEnabled(false);
    } else if (text == TextConnecting) {
        LabelConnectionStatus.SetEnabled(true);
        LabelConnectionStatus.SetFontColor(clBlack);
    } else if (text == TextConnected) {
        LabelConnectionStatus.SetEnabled(true);
        LabelConnectionStatus.SetFontColor(clBlue);
    }
    LabelConnectionStatus.SetCaption(text);
}

void TForm1::DrawImageFrame(int frame, TImage& image, const TImageList& list) {
    image.Fill(clCream);
    image.SetTransparent(true, clWhite);
    image.DrawFrame(list, frame);
}

void TForm1::TimerConnectionTimer(TObject*) {
    if (DeviceIdentified == 1) {
        ShowConnectionState(1, TextConnected);
        TimerConnection.SetTag(2);
        TimerConnection.SetEnabled(false);
        return;
    }
    const int frame = TimerConnection.Tag();
    if (frame >= HighestSwingFrame) {
        connectingDownwards_ = true;
    } else if (frame <= LowestSwingFrame) {
        connectingDownwards_ = false;
    }
    TimerConnection.SetTag(connectingDownwards_ ? frame - 1 : frame + 1);
    LabelConnectionStatus.SetTag((LabelConnectionStatus.Tag() + 1) % BlinkPeriod);
    AnimateConnecting();
}

void TForm1::AnimateConnecting() {
    DrawImageFrame(TimerConnection.Tag(), ImageConnectTwoWay, ImageListConnectTwoWay);
    LabelConnectionStatus.SetFontColor(LabelConnectionStatus.Tag() < BlinkRedTicks ? clRed
                                                                                   : clBlack);
    LabelConnectionStatus.SetCaption(TextConnecting);
}

}  // namespace tideload
