#include "pictures/wizard_picture_catalogue.h"

#include "pictures/wizard_drawings.h"

namespace tideload {

std::optional<Drawing> FrameDrawing(int frameWidth, int frameHeight, int index) {
    if (index < 0) {
        return std::nullopt;
    }
    if (frameWidth == 120 && frameHeight == 32 && index < ConnectToDeviceFrames) {
        return ConnectToDeviceDrawing(index);
    }
    if (frameWidth == 32 && frameHeight == 32 && index < ConnectTwoWayFrames) {
        return ConnectTwoWayDrawing(index);
    }
    if (frameWidth == 150 && frameHeight == 41 && index == 0) {
        return LogoDrawing();
    }
    return std::nullopt;
}

std::optional<Drawing> FixedDrawing(std::string_view imageName) {
    if (imageName == "ImageStartTitle") {
        return PageIconDrawing(PageIcon::Start);
    }
    if (imageName == "ImageConnectDevice") {
        return PageIconDrawing(PageIcon::Connect);
    }
    if (imageName == "ImageFrmVer") {
        return PageIconDrawing(PageIcon::Version);
    }
    if (imageName == "ImageFrmUpg") {
        return PageIconDrawing(PageIcon::Upgrade);
    }
    if (imageName == "ImageFrmVerOriginal") {
        return DeviceDrawing(false);
    }
    if (imageName == "ImageFrmVerNew") {
        return DeviceDrawing(true);
    }
    if (imageName == "ImageFrmVerTo") {
        return ArrowDrawing();
    }
    if (imageName == "Image2") {
        return BackgroundDrawing(552, 380);
    }
    return std::nullopt;
}

}  // namespace tideload
