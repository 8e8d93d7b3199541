#pragma once
// Brotli compression of the table's files.

#include <cstdint>
#include <span>
#include <vector>

namespace norvane::asset_table {

// One complete Brotli stream at the highest quality: compression happens
// once per build, decompression on every request.
std::vector<std::uint8_t> brotli_compress(std::span<const std::uint8_t> plain);

// Each input compressed on its own, in parallel, answered in input order.
std::vector<std::vector<std::uint8_t>> brotli_compress_all(
    const std::vector<std::span<const std::uint8_t>>& inputs);

}  // namespace norvane::asset_table
