#include "commands/export/print_export.h"

#include <re2/re2.h>

#include <filesystem>
#include <optional>
#include <string_view>

#include "commands/export/html_export.h"
#include "files/file_io.h"
#include "lib/ascii.h"

namespace norvane::exporting {
namespace {

constexpr std::string_view kPrintHead =
    "<!DOCTYPE html>\n"
    "<html lang=\"zh-CN\">\n"
    "<head>\n"
    "<meta charset=\"UTF-8\">\n"
    "<title>Print</title>\n"
    "<style>\n"
    "  @page { size: A4; margin: 20mm; }\n"
    "  * { box-sizing: border-box; }\n"
    "  body {\n"
    "    font-family: 'PingFang SC', 'Microsoft YaHei', 'Noto Sans CJK SC', 'Segoe UI Emoji', 'Apple Color Emoji', 'Noto Color Emoji', sans-serif;\n"
    "    font-size: 14px;\n"
    "    line-height: 1.8;\n"
    "    color: #1a1a2e;\n"
    "    background: #fff;\n"
    "    max-width: 100%;\n"
    "    margin: 0;\n"
    "    padding: 0;\n"
    "  }\n"
    "  h1 { font-size: 1.8em; font-weight: 700; margin: 1.2em 0 0.5em; border-bottom: 2px solid #e2e8f0; padding-bottom: 0.3em; }\n"
    "  h2 { font-size: 1.4em; font-weight: 600; margin: 1.1em 0 0.4em; }\n"
    "  h3 { font-size: 1.2em; font-weight: 600; margin: 1em 0 0.3em; }\n"
    "  h4, h5, h6 { font-weight: 600; margin: 0.8em 0 0.3em; }\n"
    "  p { margin: 0.6em 0; }\n"
    "  ul, ol { padding-left: 1.8em; margin: 0.5em 0; }\n"
    "  li { margin: 0.3em 0; }\n"
    "  code {\n"
    "    font-family: 'JetBrains Mono', 'Consolas', monospace;\n"
    "    font-size: 0.88em;\n"
    "    background: #f1f5f9;\n"
    "    padding: 0.15em 0.35em;\n"
    "    border-radius: 0.25rem;\n"
    "  }\n"
    "  pre {\n"
    "    background: #f8fafc;\n"
    "    border: 1px solid #e2e8f0;\n"
    "    border-radius: 0.5rem;\n"
    "    padding: 1rem;\n"
    "    overflow-x: auto;\n"
    "    break-inside: avoid;\n"
    "  }\n"
    "  pre code { background: none; padding: 0; font-size: 0.85em; }\n"
    "  blockquote {\n"
    "    border-left: 3px solid #4a6cf7;\n"
    "    margin: 1em 0;\n"
    "    padding: 0.4em 0 0.4em 1rem;\n"
    "    color: #64748b;\n"
    "    background: #f8fafc;\n"
    "    border-radius: 0 0.25rem 0.25rem 0;\n"
    "  }\n"
    "  img { max-width: 100%; height: auto; border-radius: 0.375rem; margin: 0.5em 0; }\n"
    "  table { border-collapse: collapse; width: 100%; margin: 1em 0; break-inside: avoid; }\n"
    "  th, td { border: 1px solid #e2e8f0; padding: 0.5rem 0.75rem; text-align: left; }\n"
    "  th { background: #f1f5f9; font-weight: 600; }\n"
    "  tr:nth-child(even) { background: #f8fafc; }\n"
    "  a { color: #4a6cf7; text-decoration: none; }\n"
    "  hr { border: none; border-top: 1px solid #e2e8f0; margin: 1.5em 0; }\n"
    "</style>\n"
    "</head>\n"
    "<body>";

constexpr std::string_view kPrintTail =
    "</body>\n"
    "<script>window.onload=function(){setTimeout(function(){window.print()},300)}</script>\n"
    "</html>";

constexpr std::string_view kImagePattern = R"re(<img([^>]*?)src="([^"]*?)"([^>]*?)>)re";

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::string with_forward_slashes(std::string text) {
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  return text;
}

// Bytes a file URL's path cannot carry as they are.
bool needs_encoding(unsigned char byte) {
  if (byte <= 0x20 || byte >= 0x7F) return true;
  switch (byte) {
    case '"': case '#': case '%': case '<': case '>': case '?': case '`': case '{': case '}': case '\\':
      return true;
    default:
      return false;
  }
}

void append_encoded(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += '%';
  out += kHex[byte >> 4];
  out += kHex[byte & 0xF];
}

// A folder path as it stands in a file URL. "&" is encoded too: the URL
// stands in an HTML attribute, where "&" could start a character reference.
std::string encode_folder(std::string_view folder) {
  std::string out;
  for (char c : folder) {
    const auto byte = static_cast<unsigned char>(c);
    if (needs_encoding(byte) || c == '&') append_encoded(out, byte);
    else out += c;
  }
  return out;
}

// An image address, already URL-encoded and HTML-escaped, as a file URL's
// path: each escape is decoded once and written back only when the byte
// needs it, so the URL names exactly the file the address names. Raw
// backslashes separate folders; character references stay as written.
std::string encode_address(std::string_view address) {
  std::string out;
  for (size_t i = 0; i < address.size(); ++i) {
    const char c = address[i];
    if (c == '%' && i + 2 < address.size() && ascii::hex_value(address[i + 1]) >= 0 && ascii::hex_value(address[i + 2]) >= 0) {
      const auto byte = static_cast<unsigned char>(ascii::hex_value(address[i + 1]) * 16 + ascii::hex_value(address[i + 2]));
      if (needs_encoding(byte) || byte == '&') append_encoded(out, byte);
      else out += static_cast<char>(byte);
      i += 2;
    } else if (c == '\\') {
      out += '/';
    } else if (needs_encoding(static_cast<unsigned char>(c))) {
      append_encoded(out, static_cast<unsigned char>(c));
    } else {
      out += c;
    }
  }
  return out;
}

bool is_posix_absolute(std::string_view path) { return !path.empty() && path[0] == '/' && !is_windows_absolute(path); }

// "file://" and the path, with the third slash that a path starting with a
// drive letter lacks.
std::string file_url_of(const std::string& path) { return (path.starts_with('/') ? "file://" : "file:///") + path; }

// The file URL of one image address.
std::string file_url(std::string_view src, std::string_view base) {
  if (is_windows_absolute(src)) return file_url_of(with_forward_slashes(std::string(src)));
  if (!is_posix_absolute(base)) return file_url_of(with_forward_slashes(std::string(base) + "/" + std::string(src)));
  if (src.starts_with('/')) return "file://" + encode_address(src);
  const auto separator = base.ends_with('/') ? "" : "/";
  return "file://" + encode_folder(base) + separator + encode_address(src);
}

std::string rewrite_image_src(std::string_view before, std::string_view src, std::string_view after, std::string_view base) {
  const bool remote = starts_with(src, "http://") || starts_with(src, "https://") || starts_with(src, "data:");
  std::string out = "<img";
  out.append(before).append("src=\"");
  if (remote) out.append(src);
  else out.append(file_url(src, base));
  out.append("\"").append(after).append(">");
  return out;
}

// The folder of a path: everything before its last separator, the root
// for a file in the root, empty for a bare file name.
std::string folder_of(const std::string& path) {
  const auto cut = path.find_last_of("/\\");
  if (cut == std::string::npos) return {};
  return path.substr(0, cut == 0 ? 1 : cut);
}

// The base that image addresses are joined to. A relative POSIX folder is
// made absolute, since a file URL cannot be relative.
std::optional<std::string> image_base(const std::string& file_path) {
  const auto folder = folder_of(file_path);
  if (folder.empty() || !files::can_examine(folder)) return std::nullopt;
  auto base = with_forward_slashes(folder);
  if (is_windows_absolute(base) || base.starts_with('/')) return base;
  std::error_code error;
  const auto working = std::filesystem::current_path(error);
  if (error) return std::nullopt;
  return working.string() + "/" + base;
}

}  // namespace

bool is_windows_absolute(std::string_view path) {
  if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) return true;
  const bool drive = path.size() >= 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  return drive && path[1] == ':' && is_separator(path[2]);
}

namespace {

// Calls `visit` with the start and end of each image tag in the body and
// the tag that takes its place, from left to right.
template <class Visit>
void each_image(std::string_view body, std::string_view base, Visit&& visit) {
  const RE2 pattern(kImagePattern);
  re2::StringPiece groups[4];
  size_t position = 0;
  while (position <= body.size() && pattern.Match(body, position, body.size(), RE2::UNANCHORED, groups, 4)) {
    const size_t start = static_cast<size_t>(groups[0].data() - body.data());
    const size_t end = start + groups[0].size();
    visit(start, end, rewrite_image_src(groups[1], groups[2], groups[3], base));
    position = end;
  }
}

}  // namespace

size_t rewritten_size(std::string_view body, std::string_view base) {
  size_t size = body.size();
  each_image(body, base, [&](size_t start, size_t end, const std::string& tag) { size = size - (end - start) + tag.size(); });
  return size;
}

std::string rewrite_image_sources(std::string_view body, std::string_view base) {
  std::string out;
  out.reserve(body.size());
  size_t copied = 0;
  each_image(body, base, [&](size_t start, size_t end, const std::string& tag) {
    out.append(body.substr(copied, start - copied));
    out.append(tag);
    copied = end;
  });
  out.append(body.substr(copied));
  return out;
}

std::string print_page(std::string_view body) {
  std::string page;
  page.reserve(kPrintHead.size() + body.size() + kPrintTail.size());
  page.append(kPrintHead).append(body).append(kPrintTail);
  return page;
}

Result<std::string, ExportError> export_print_html(const std::string& file_path) {
  // The rendered body is taken whole, not cut out of the export page: a
  // "</body>" written in the document must not end it early.
  auto body = render_file(file_path);
  if (!body) return fail(body.error());
  const auto base = image_base(file_path);
  if (!base) return print_page(body.value());
  // File URLs can be much longer than the addresses they replace; the new
  // body is measured before it is made.
  if (const size_t size = rewritten_size(body.value(), *base); size > markdown::kRenderMemoryLimit) {
    return fail(over_memory_limit({size, markdown::kRenderMemoryLimit}));
  }
  return print_page(rewrite_image_sources(body.value(), *base));
}

}  // namespace norvane::exporting
