/*
 * Maps a part number to a file name and writes a received image under that name in a given folder
 * through WriteFileAtomically, reporting failure in error.
 */
#include "tidesim/image_saver.h"

#include "tidesim/atomic_file.h"

namespace tideload::sim {

// Only parts 1 and 2 have names of their own; 0 and any other number give image.sbin.
const char* ImageFileName(int part) {
    switch (part) {
        case 1:
            return "kernel.sbin";
        case 2:
            return "application.sbin";
        default:
            return "image.sbin";
    }
}

bool SaveImage(const std::string& folder, int part, std::span<const std::uint8_t> image,
               std::string& error) {
    return WriteFileAtomically(
        folder + "/" + ImageFileName(part),
        std::string_view(reinterpret_cast<const char*>(image.data()), image.size()), error);
}

}  // namespace tideload::sim
