#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tideload {

// Cuts raw firmware bytes into image blocks of at most dataPerBlock data
// bytes (1 to 256), each with its tag, length word and check byte, and
// closes the image with the end block.
std::vector<std::uint8_t> BuildImage(std::span<const std::uint8_t> firmware,
                                     int dataPerBlock = 256);

// Deterministic filler firmware for demos and tests.
std::vector<std::uint8_t> SyntheticFirmware(std::size_t size, std::uint32_t seed);

// Reads or writes a whole file; on failure error names the operation and path.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error);
bool WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes,
                    std::string& error);

// The catalogue form of an image name: "Bin/App_702.SBIN" and "App_702.SBIN"
// both become "Bin\App_702.SBIN".
std::string CatalogueName(std::string_view name);

// One catalogue row: the image's catalogue name, a comma and its version text.
std::string CatalogueRow(std::string_view imageName, std::string_view version);

}  // namespace tideload
