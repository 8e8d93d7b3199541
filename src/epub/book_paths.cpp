/*
 * Turns references found inside a book's documents into archive paths, and compares two paths.
 * resolve_reference decodes percent escapes, joins the reference onto the holding folder, then
 * splits on either slash and applies "." and ".." to a stack of components. same_path compares the
 * component lists that significant keeps.
 */
#include "epub/book_paths.h"

#include <vector>

#include "lib/ascii.h"

namespace norvane::epub {
namespace {

std::string percent_decoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // A '%' needs two more characters to be an escape. One whose next two characters are not both
    // hex digits is copied as it stands, so "%zz" stays "%zz".
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = ascii::hex_value(text[i + 1]);
      const int low = ascii::hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// Every separator ends a component, so "a//b" gives "a", "", "b", and a leading or trailing
// separator gives an empty one. Callers drop the empty ones.
std::vector<std::string_view> split(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/' || path[i] == '\\') {
      parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// The components that count for equality; a leading "." is kept.
std::vector<std::string_view> significant(std::string_view path) {
  std::vector<std::string_view> kept;
  bool first = true;
  for (auto part : split(path)) {
    if (part.empty()) continue;
    if (part == "." && !first) continue;
    kept.push_back(part);
    first = false;
  }
  return kept;
}

}  // namespace

std::string folder_of(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string resolve_reference(std::string_view folder, std::string_view reference) {
  const std::string decoded = percent_decoded(reference);
  const std::string joined = decoded.starts_with('/') ? decoded.substr(1) : std::string(folder) + decoded;
  std::vector<std::string_view> parts;
  for (auto part : split(joined)) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // A ".." at the root is dropped, not kept: from folder "", "../x" resolves to "x".
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string path;
  for (auto part : parts) {
    if (!path.empty()) path += '/';
    path += part;
  }
  return path;
}

bool same_path(std::string_view a, std::string_view b) { return significant(a) == significant(b); }

}  // namespace norvane::epub
