#include "shell/core/content_type.h"

#include <optional>

namespace norvane::shell {
namespace {

using namespace std::string_view_literals;

// A run of bytes expected at an offset; an empty run always matches.
struct Magic {
  std::size_t offset = 0;
  std::string_view bytes;
};

// A signature matches when both of its runs do.
struct Signature {
  Magic first;
  Magic second;
  std::string_view type;
};

// Only formats the interface's build can emit as binary files. None of them
// is text, so text files always reach the extension rule.
constexpr Signature kSignatures[] = {
    {{0, "\x89PNG\r\n\x1A\n"sv}, {}, "image/png"},
    {{0, "\xFF\xD8\xFF"sv}, {}, "image/jpeg"},
    {{0, "GIF87a"sv}, {}, "image/gif"},
    {{0, "GIF89a"sv}, {}, "image/gif"},
    {{0, "RIFF"sv}, {8, "WEBP"sv}, "image/webp"},
    {{0, "\x00\x00\x01\x00"sv}, {}, "image/vnd.microsoft.icon"},
    {{0, "%PDF"sv}, {}, "application/pdf"},
    {{0, "wOFF"sv}, {}, "application/font-woff"},
    {{0, "wOF2"sv}, {}, "application/font-woff"},
    {{0, "\x00\x01\x00\x00\x00"sv}, {}, "application/font-sfnt"},
    {{0, "OTTO\x00"sv}, {}, "application/font-sfnt"},
};

bool has(std::span<const std::uint8_t> bytes, const Magic& magic) {
  if (bytes.size() < magic.offset + magic.bytes.size()) return false;
  for (std::size_t i = 0; i < magic.bytes.size(); ++i) {
    if (bytes[magic.offset + i] != static_cast<std::uint8_t>(magic.bytes[i])) return false;
  }
  return true;
}

std::optional<std::string_view> sniff(std::span<const std::uint8_t> bytes) {
  for (const Signature& signature : kSignatures) {
    if (has(bytes, signature.first) && has(bytes, signature.second)) return signature.type;
  }
  return std::nullopt;
}

struct Extension {
  std::string_view name;
  std::string_view type;
};

constexpr Extension kExtensions[] = {
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"css", "text/css"},
    {"less", "text/css"},
    {"sass", "text/css"},
    {"styl", "text/css"},
    {"html", "text/html"},
    {"svg", "image/svg+xml"},
    {"json", "application/json"},
    {"jsonld", "application/ld+json"},
    {"csv", "text/csv"},
    {"ico", "image/vnd.microsoft.icon"},
    {"mp4", "video/mp4"},
    {"rtf", "application/rtf"},
    {"txt", "text/plain"},
    {"bin", "application/octet-stream"},
    // The data files of the PDF view.
    {"wasm", "application/wasm"},
    {"bcmap", "application/octet-stream"},
    {"pfb", "application/x-font-type1"},
    {"ttf", "font/ttf"},
    {"icc", "application/vnd.iccprofile"},
};

// Anything unlisted, a path without an extension included, is taken for a
// page: the interface's routes are pages.
std::string_view by_extension(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  const std::string_view extension = dot == std::string_view::npos ? path : path.substr(dot + 1);
  for (const Extension& known : kExtensions) {
    if (known.name == extension) return known.type;
  }
  return "text/html";
}

}  // namespace

std::string_view content_type_for(std::string_view path, std::span<const std::uint8_t> bytes) {
  if (path.ends_with(".svg")) return by_extension(path);
  return sniff(bytes).value_or(by_extension(path));
}

}  // namespace norvane::shell
