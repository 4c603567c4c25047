#include "wizard/firmware_folder.h"

namespace tideload {

// Installed programs live in <prefix>/bin, their data in <prefix>/share.
std::string ProgramFirmwareFolder(std::string_view programFileFolder) {
    constexpr std::string_view kBin = "/bin/";
    if (programFileFolder.ends_with(kBin)) {
        return std::string(programFileFolder.substr(0, programFileFolder.size() - kBin.size())) +
               "/share/tideload/";
    }
    return std::string(programFileFolder);
}

}  // namespace tideload
