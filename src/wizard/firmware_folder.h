#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/firmware_package.h"

namespace tideload {

// Where the firmware folder in use came from, in the order they are looked at.
enum class FolderSource {
    Named,       // for this run: a folder argument, the chooser, a drop
    Remembered,  // the user's last choice, kept between runs
    Program,     // the program's own folder
};

struct FirmwareFolderChoice {
    std::string folder;  // with its trailing separator
    FolderSource source = FolderSource::Program;
    PackageCheck check;  // what the folder holds for the edition
};

// Chooses the folder the wizard takes its images and catalogue from. A
// named folder is taken as it is, good or bad, so that what is wrong with it
// is told. Without one, the remembered folder and then the program's are
// checked and the first that holds a usable package is taken; when neither
// does, the first of them that is given (its check says why it fails).
// Folders are empty when not given, else as PackageFolderOf makes them.
FirmwareFolderChoice ChooseFirmwareFolder(std::string_view named, std::string_view remembered,
                                          std::string_view program, std::uint8_t bootloaderEdition);

// The folder that holds Bin, from a folder the user named: made absolute
// (relative names are below the current folder) and normal, with its
// trailing separator. The Bin folder itself (it holds Firmware.csv and no
// Bin of its own) gives its parent. Empty stays empty.
std::string PackageFolderOf(std::string_view named);

// The program's own firmware folder, from the folder of its file (trailing
// separator). An installed program (a folder named bin, as /usr/bin) looks
// in the data folder beside it (/usr/share/tideload/); one run from where it
// was built or unpacked looks beside itself. One file per system:
// posix_program_folder.cpp, win32_program_folder.cpp.
std::string ProgramFirmwareFolder(std::string_view programFileFolder);

// At most `limit` bytes of `folder`: a longer one keeps its start and its
// end, "..." between them, cut between characters (UTF-8).
std::string ShortenedFolder(std::string_view folder, std::size_t limit);

// The start page's two lines: the folder in use, then what its package
// offers or what is wrong with it.
std::string FirmwareFolderText(const FirmwareFolderChoice& choice, std::uint8_t bootloaderEdition);

}  // namespace tideload
