#pragma once
// Unguessable names: one-time addresses and temporary file names.

#include <cstddef>
#include <string>

namespace norvane {

// `bytes` bytes from the system's random source, as lowercase hex.
std::string random_hex(std::size_t bytes);

}  // namespace norvane
