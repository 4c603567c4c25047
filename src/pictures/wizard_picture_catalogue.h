#pragma once

#include <optional>
#include <string_view>

#include "pictures/drawing.h"

namespace tideload {

// Which drawing the wizard's form shows where: image lists are told apart
// by their frame size (120 x 32 connection, 32 x 32 two-way link, 150 x 41
// logo), fixed pictures by the image control's name. Nothing for a frame or
// a name the form does not have.
std::optional<Drawing> FrameDrawing(int frameWidth, int frameHeight, int index);
std::optional<Drawing> FixedDrawing(std::string_view imageName);

}  // namespace tideload
