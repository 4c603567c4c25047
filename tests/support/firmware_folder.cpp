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

}  // namespace tideload::test
