#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_folder.h"

namespace tideload::test {

// A program folder of the test's own: Bin/ with the images and the
// catalogue (Firmware.csv) the wizard looks for, removed with the test.
class FirmwareFolder : public TempFolder {
  public:
    using TempFolder::TempFolder;

    // Writes Bin/<name> ("App_700.SBIN"), the image built from `firmware`.
    void InstallImage(const std::string& name, const std::vector<std::uint8_t>& firmware,
                      int dataPerBlock = 256) const;
    // Writes Bin/Firmware.csv with `rows` as they stand.
    void InstallCatalogue(std::string_view rows) const;
};

}  // namespace tideload::test
