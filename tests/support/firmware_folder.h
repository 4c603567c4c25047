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
    // A package that serves both editions: small valid images App_700 and
    // App_701 to App_704 (kernel K2.4.1, applications V2.4.1), App_700_0 and
    // App_701_0 (B1.1.0, B1.2.0), each with its catalogue row.
    void InstallUsablePackage() const;
};

}  // namespace tideload::test
