#pragma once
// The generated C++ source that defines the executable's asset table.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "table_layout.h"

namespace norvane::asset_table {

// A source defining `norvane::config::embedded_assets()`. The blob file is
// pulled in by the assembler (.incbin), so the compiler never parses the
// compressed bytes; `input_digest` is recorded so that a later run over the
// same input can tell the outputs are current.
std::string table_source(const TableLayout& layout, const std::filesystem::path& blob,
                         std::string_view input_digest);

// The input digest a source made by `table_source` records, if any.
std::optional<std::string> recorded_digest(std::string_view source);

}  // namespace norvane::asset_table
