#include "article/dom/nesting.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace norvane::article::dom {
namespace {

constexpr std::array<std::string_view, 22> kVoid = {
    "area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "img", "input",
    "keygen", "link", "meta", "param", "source", "track", "wbr", "image", "isindex", "menuitem",
    "!doctype"};

// Closed by the parser without an end tag, so they cannot pile up.
constexpr std::array<std::string_view, 21> kOptionalEnd = {
    "p", "li", "dt", "dd", "td", "th", "tr", "tbody", "thead", "tfoot", "option", "optgroup",
    "rb", "rt", "rtc", "rp", "colgroup", "caption", "html", "head", "body"};

// Their content is text up to their own end tag.
constexpr std::array<std::string_view, 10> kRawText = {
    "script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes", "noscript",
    "plaintext"};

template <size_t N>
bool one_of(std::string_view name, const std::array<std::string_view, N>& names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool is_name_char(char c) {
  return c != '\t' && c != '\n' && c != '\f' && c != '\r' && c != ' ' && c != '/' && c != '>';
}

std::string lower_name(std::string_view html, size_t from, size_t* end) {
  std::string name;
  size_t at = from;
  while (at < html.size() && is_name_char(html[at])) {
    char c = html[at++];
    if (name.size() < 16) name += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  *end = at;
  return name;
}

// Skips past raw text up to "</name", case-insensitively.
size_t skip_raw_text(std::string_view html, size_t from, std::string_view name) {
  for (size_t at = html.find("</", from); at != std::string_view::npos; at = html.find("</", at + 2)) {
    size_t end = 0;
    if (lower_name(html, at + 2, &end) == name) return at;
  }
  return html.size();
}

}  // namespace

size_t nesting_depth(std::string_view html, size_t limit) {
  size_t depth = 0;
  size_t deepest = 0;
  size_t at = 0;
  while ((at = html.find('<', at)) != std::string_view::npos) {
    if (html.compare(at, 4, "<!--") == 0) {
      size_t close = html.find("-->", at + 4);
      at = close == std::string_view::npos ? html.size() : close + 3;
      continue;
    }
    bool closing = at + 1 < html.size() && html[at + 1] == '/';
    size_t name_start = at + (closing ? 2 : 1);
    if (name_start >= html.size() || !std::isalpha(static_cast<unsigned char>(html[name_start]))) {
      ++at;
      continue;
    }
    size_t name_end = 0;
    std::string name = lower_name(html, name_start, &name_end);
    size_t tag_end = html.find('>', name_end);
    at = tag_end == std::string_view::npos ? html.size() : tag_end + 1;
    if (one_of(name, kVoid) || one_of(name, kOptionalEnd)) continue;
    if (closing) {
      if (depth > 0) --depth;
      continue;
    }
    if (one_of(name, kRawText)) {
      at = skip_raw_text(html, at, name);
      continue;
    }
    deepest = std::max(deepest, ++depth);
    if (deepest > limit) break;
  }
  return deepest;
}

}  // namespace norvane::article::dom
