#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tideload::sim {

// File name under which a received image of a part is kept: kernel.sbin,
// application.sbin, or image.sbin when the host named no part.
const char* ImageFileName(int part);

// Writes the image to folder/ImageFileName(part) through a temporary file, so
// a reader never sees half an image. On failure says why in error.
bool SaveImage(const std::string& folder, int part, std::span<const std::uint8_t> image,
               std::string& error);

}  // namespace tideload::sim
