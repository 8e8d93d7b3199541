#include "table_source.h"

#include <fmt/format.h>

namespace norvane::asset_table {
namespace {

constexpr std::string_view kDigestLine = "// input digest: ";

// Octal escapes end after three digits, so a following character can never
// be read as part of one (as it can after a hex escape).
std::string cpp_literal(std::string_view text) {
  std::string literal = "\"";
  for (const unsigned char c : text) {
    if (c == '"' || c == '\\') {
      literal += {'\\', static_cast<char>(c)};
    } else if (c < 0x20 || c >= 0x7F) {
      literal += fmt::format("\\{:03o}", c);
    } else {
      literal += static_cast<char>(c);
    }
  }
  return literal + "\"";
}

std::string assembler_literal(const std::string& path) {
  std::string literal = "\"";
  for (const char c : path) {
    if (c == '"' || c == '\\') literal += '\\';
    literal += c;
  }
  return literal + "\"";
}

std::string header(const std::filesystem::path& blob, std::size_t blob_size,
                   std::string_view input_digest) {
  return fmt::format(R"(// Generated from the built interface by norvane_asset_table. Do not edit.
{}{}

#include <array>
#include <cstdint>
#include <string_view>

#include "config/asset_table.h"

extern "C" const std::uint8_t norvane_asset_blob[{}];

asm(R"norvane(
    .pushsection .rodata, "a", @progbits
    .balign 16
    .type norvane_asset_blob, @object
norvane_asset_blob:
    .incbin {}
    .size norvane_asset_blob, . - norvane_asset_blob
    .popsection
)norvane");

namespace norvane::config {{
namespace {{

)",
                     kDigestLine, input_digest, blob_size, assembler_literal(blob.string()));
}

std::string records(const std::vector<BlobEntry>& entries) {
  std::string text = fmt::format("constexpr std::array<AssetRecord, {}> kRecords{{{{\n", entries.size());
  for (const BlobEntry& entry : entries) {
    text += fmt::format("    {{{}, {{norvane_asset_blob + {}, {}}}}},\n", cpp_literal(entry.path),
                        entry.offset, entry.length);
  }
  return text + "}};\n\n";
}

std::string hashes(const std::vector<std::string>& script_hashes) {
  std::string text =
      fmt::format("constexpr std::array<std::string_view, {}> kScriptHashes{{{{\n", script_hashes.size());
  for (const std::string& hash : script_hashes) text += fmt::format("    {},\n", cpp_literal(hash));
  return text + "}};\n\n";
}

constexpr std::string_view kFooter = R"(}  // namespace

AssetBundle embedded_assets() { return AssetBundle(kRecords, kScriptHashes); }

}  // namespace norvane::config
)";

}  // namespace

std::string table_source(const TableLayout& layout, const std::filesystem::path& blob,
                         std::string_view input_digest) {
  return header(blob, layout.blob.size(), input_digest) + records(layout.records) +
         hashes(layout.script_hashes) + std::string(kFooter);
}

std::optional<std::string> recorded_digest(std::string_view source) {
  const std::size_t start = source.find(kDigestLine);
  if (start == std::string_view::npos) return std::nullopt;
  const std::size_t from = start + kDigestLine.size();
  return std::string(source.substr(from, source.find('\n', from) - from));
}

}  // namespace norvane::asset_table
