#include "wizard/firmware_folder.h"

namespace tideload {

// A Windows program, installed or unpacked, keeps its files beside it.
std::string ProgramFirmwareFolder(std::string_view programFileFolder) {
    return std::string(programFileFolder);
}

}  // namespace tideload
