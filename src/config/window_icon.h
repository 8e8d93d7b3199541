#pragma once

#include <cstdint>
#include <span>

namespace norvane::config {

// The application's 32 by 32 icon as raw pixels (red, green, blue, alpha;
// rows top to bottom), decoded when the program is built so that start-up
// decodes nothing. Defined by the build's generated source.
std::span<const uint8_t> default_window_icon();

}  // namespace norvane::config
