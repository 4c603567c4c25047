#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "engine/device_info.h"

namespace tideload {

inline constexpr int kKernelImageNumber = 700;
// The application images a device may need, chosen by its language digits.
inline constexpr int kFirstApplicationNumber = 701;
inline constexpr int kLastApplicationNumber = 704;
// The catalogue's own name (catalogue form, like the images').
inline constexpr char kCatalogueName[] = "Bin\\Firmware.csv";

// The catalogue name of image `number` in the edition: "Bin\App_702.SBIN" in
// the firmware edition, "Bin\App_702_0.SBIN" in the bootloader edition.
std::string CatalogueImageName(int number, std::uint8_t bootloaderEdition);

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

// Reads the open catalogue from its start for the first row that holds
// `name`; true with that row's version text, false (version unchanged) when
// no row names the image.
bool FindCatalogueRow(std::FILE* catalogue, const char* name, char (&version)[80]);

// The version text of one catalogue line that holds the name: the first
// non-empty field after the first comma, without the line end.
void CatalogueVersionField(const char* line, char (&version)[80]);

}  // namespace tideload
