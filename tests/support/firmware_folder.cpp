#include "support/firmware_folder.h"

#include "engine/image_builder.h"

namespace tideload::test {

void FirmwareFolder::InstallImage(const std::string& name,
                                  const std::vector<std::uint8_t>& firmware,
                                  int dataPerBlock) const {
    WriteBytes("Bin/" + name, BuildImage(firmware, dataPerBlock));
}

void FirmwareFolder::InstallCatalogue(std::string_view rows) const {
    Write("Bin/Firmware.csv", rows);
}

void FirmwareFolder::InstallUsablePackage() const {
    struct Image {
        const char* file;
        const char* version;
    };
    constexpr Image images[] = {
        {"App_700.SBIN", "K2.4.1"},   {"App_701.SBIN", "V2.4.1"}, {"App_702.SBIN", "V2.4.1"},
        {"App_703.SBIN", "V2.4.1"},   {"App_704.SBIN", "V2.4.1"}, {"App_700_0.SBIN", "B1.1.0"},
        {"App_701_0.SBIN", "B1.2.0"},
    };
    std::string rows;
    std::uint8_t seed = 1;
    for (const Image& image : images) {
        InstallImage(image.file, std::vector<std::uint8_t>(300, seed++));
        rows += std::string("Bin\\") + image.file + "," + image.version + "\n";
    }
    InstallCatalogue(rows);
}

}  // namespace tideload::test
