#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/device_info.h"

namespace tideload {

inline constexpr int kKernelImageNumber = 700;

// Chooses the kernel and application image names (catalogue form,
// "Bin\App_%d.SBIN" or "Bin\App_%d_0.SBIN") from the language digits.
// Gives 700, or -1 when the record named no class.
int ChooseImageFiles(DeviceRecord& record, std::uint8_t bootloaderEdition);

// The application image number for the language digits: 701 to 704.
int ApplicationImageNumber(const std::uint8_t (&language)[4]);

// Turns a catalogue name into a path below folder ("Bin\App_700.SBIN" ->
// folder + "Bin/App_700.SBIN").
std::string ImagePath(std::string_view folder, std::string_view name);

// Finds the version text of an image in the catalogue Bin/Firmware.csv, looked
// for below programFolder first and then below the current directory. False
// when neither opens; true with version unchanged when no row names the image.
bool LookupFirmwareVersion(char (&version)[80], const char* name, std::string_view programFolder);

// The version text of one catalogue line that holds the name: the first
// non-empty field after the first comma, without the line end.
void CatalogueVersionField(const char* line, char (&version)[80]);

}  // namespace tideload
