#include "engine/firmware_image.h"

#include <cerrno>
#include <cstring>

#include "engine/open_file.h"

namespace tideload {

ImageLoad LoadFirmwareImage(const std::string& path, FirmwareImage& image, std::string& reason) {
    image.path = path;
    image.blocks.clear();
    image.check = ImageCheck{};
    const UniqueFile file = OpenFile(path, "rb");
    if (!file.IsOpen()) {
        reason = "open " + path + ": " + std::strerror(errno);
        return ImageLoad::Unreadable;
    }
    image.check = CheckImage(file.get(), &image.blocks);
    if (image.check.readError != 0) {
        reason = "read " + path + ": " + std::strerror(image.check.readError);
        image.blocks.clear();
        return ImageLoad::Unreadable;
    }
    if (!image.check.valid) {
        image.blocks.clear();
        return ImageLoad::Invalid;
    }
    return ImageLoad::Loaded;
}

}  // namespace tideload
