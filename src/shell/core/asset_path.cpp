/*
 * Turns a request path into the file it names and then into the asset table key it is looked up
 * under. requested_file strips the query, the fragment and the outer slashes, and decodes escapes.
 * asset_key joins the path's non-empty components.
 */
#include "shell/core/asset_path.h"

#include <optional>

#include "lib/ascii.h"
#include "lib/utf8.h"

namespace norvane::shell {
namespace {

// A "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The check needs two characters after the "%"; a shorter tail is copied as it is.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = ascii::hex_value(text[i + 1]);
      const int low = ascii::hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        bytes.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    bytes.push_back(text[i]);
  }
  return utf8::to_lossy(bytes);
}

}  // namespace

std::string requested_file(std::string_view request_path) {
  // "/docs/?x=1" becomes "/docs", which decodes to "/docs" and then becomes "docs".
  std::string_view path = request_path.substr(0, request_path.find_first_of("?#"));
  if (path.ends_with('/')) path.remove_suffix(1);
  std::string file = percent_decode(path);
  if (file.empty()) return "index.html";
  if (file.starts_with('/')) file.erase(0, 1);
  return file;
}

std::string asset_key(std::string_view path) {
  std::string key = "/";
  std::size_t start = 0;
  // "a//b\\c" gives "/a/b/c/", whose last slash is popped below; an empty path leaves just "/".
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) key.append(path.substr(start, end - start)).push_back('/');
    start = end + 1;
  }
  if (key.size() > 1) key.pop_back();
  return key;
}

}  // namespace norvane::shell
