#pragma once
// Writing generated files without disturbing the build when nothing changed.

#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace norvane::asset_table {

// The file's bytes, or none when it cannot be read.
std::optional<std::string> existing_content(const std::filesystem::path& path);

// Replaces the file only when `content` differs from what it holds, so its
// time stamp, and with it everything built from it, stays as it is.
// Throws std::runtime_error when the file cannot be written.
void write_if_changed(const std::filesystem::path& path, std::span<const char> content);

}  // namespace norvane::asset_table
