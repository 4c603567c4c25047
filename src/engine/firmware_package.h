#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tideload {

// One image of a firmware package as the check found it.
struct PackageImage {
    std::string name;      // catalogue form, "Bin\App_700.SBIN"
    bool present = false;  // the file opened, was read whole and passed the block check
    std::string version;   // its catalogue row's version text; empty without a row
};

// What a folder holds for one edition, read before any device is connected:
// the catalogue, the kernel image and the application images the edition
// may choose from (a device's language digits pick one of them later).
struct PackageCheck {
    std::string folder;                // as checked, with its trailing separator
    std::vector<PackageImage> images;  // the kernel first, then the applications
    // Why the folder cannot serve an upgrade, without the folder's name
    // ("no Bin/Firmware.csv (No such file or directory)"); empty when it can.
    std::string problem;

    bool Usable() const { return problem.empty(); }
};

// Checks the package below `folder` (trailing separator included) for the
// edition: Bin/Firmware.csv opens, the kernel image and at least one
// application image (each the edition needs, in the bootloader edition) are
// there and valid, and every image that is there has a catalogue row.
PackageCheck CheckFirmwarePackage(std::string_view folder, std::uint8_t bootloaderEdition);

// The versions a usable package offers, as the version page will name them:
// "firmware V2.4.1, kernel K2.4.1" (several application versions joined by
// " / "), "bootloaders B1.1.0, B1.2.0".
std::string PackageVersions(const PackageCheck& check, std::uint8_t bootloaderEdition);

}  // namespace tideload
