#include "shell/core/local_images.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "files/descriptor.h"
#include "files/file_io.h"
#include "lib/ascii.h"

namespace norvane::shell {
namespace {

using namespace std::string_view_literals;

std::optional<std::filesystem::path> resolved(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path real = std::filesystem::canonical(path, error);
  if (error) return std::nullopt;
  return real;
}

// The path part of the address, percent-decoded; the query and fragment are
// dropped. Nothing on a malformed escape or a NUL byte.
std::optional<std::string> decoded_path(std::string_view encoded) {
  encoded = encoded.substr(0, encoded.find_first_of("?#"));
  std::string out;
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    char c = encoded[i];
    if (c == '%') {
      if (i + 2 >= encoded.size()) return std::nullopt;
      const int high = ascii::hex_value(encoded[i + 1]);
      const int low = ascii::hex_value(encoded[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      c = static_cast<char>(high * 16 + low);
      i += 2;
    }
    if (c == '\0') return std::nullopt;
    out.push_back(c);
  }
  return out;
}

bool lies_under(const std::filesystem::path& file, const std::filesystem::path& folder) {
  auto f = file.begin();
  for (auto part = folder.begin(); part != folder.end(); ++part, ++f) {
    if (part->empty()) continue;  // a trailing separator
    if (f == file.end() || *f != *part) return false;
  }
  return f != file.end();
}

bool starts_with(const std::vector<std::uint8_t>& bytes, std::size_t offset, std::string_view magic) {
  if (bytes.size() < offset + magic.size()) return false;
  return std::equal(magic.begin(), magic.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                    [](char m, std::uint8_t b) { return static_cast<std::uint8_t>(m) == b; });
}

// SVG is text: it counts as an image only when its first markup, after an
// optional XML declaration, comments and a doctype, is the <svg> element.
bool is_svg(const std::vector<std::uint8_t>& bytes) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), std::min<std::size_t>(bytes.size(), 4096));
  if (text.starts_with("\xEF\xBB\xBF"sv)) text.remove_prefix(3);
  for (;;) {
    const auto start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) return false;
    text.remove_prefix(start);
    std::string_view close;
    if (text.starts_with("<?")) close = "?>";
    else if (text.starts_with("<!--")) close = "-->";
    else if (text.starts_with("<!")) close = ">";
    else return text.starts_with("<svg") && text.size() > 4 && std::string_view(" \t\r\n>/").find(text[4]) != std::string_view::npos;
    const auto end = text.find(close);
    if (end == std::string_view::npos) return false;
    text.remove_prefix(end + close.size());
  }
}

// The image type the bytes declare, or nothing for any other content.
std::optional<std::string_view> image_type(const std::vector<std::uint8_t>& bytes) {
  struct Magic {
    std::string_view bytes;
    std::size_t second_offset;
    std::string_view second;
    std::string_view type;
  };
  static constexpr std::array kMagic = {
      Magic{"\x89PNG\r\n\x1A\n"sv, 0, ""sv, "image/png"sv},
      Magic{"\xFF\xD8\xFF"sv, 0, ""sv, "image/jpeg"sv},
      Magic{"GIF87a"sv, 0, ""sv, "image/gif"sv},
      Magic{"GIF89a"sv, 0, ""sv, "image/gif"sv},
      Magic{"RIFF"sv, 8, "WEBP"sv, "image/webp"sv},
      // A bitmap's two reserved header words are zero, which plain text never has.
      Magic{"BM"sv, 6, "\x00\x00\x00\x00"sv, "image/bmp"sv},
      Magic{"\x00\x00\x01\x00"sv, 0, ""sv, "image/vnd.microsoft.icon"sv},
  };
  for (const Magic& magic : kMagic) {
    if (starts_with(bytes, 0, magic.bytes) && starts_with(bytes, magic.second_offset, magic.second)) return magic.type;
  }
  if (is_svg(bytes)) return "image/svg+xml"sv;
  return std::nullopt;
}

// The bytes of the file at its resolved path, when it is a regular file
// within the size limit. What decides is the opened file, not the name:
// another program may have put a FIFO, a device or a link there since the
// path was resolved. Opening without waiting keeps a FIFO from holding the
// read until a writer comes; a link met now was not there when the path was
// checked against the folders, and is not followed.
std::optional<std::vector<std::uint8_t>> read_image_file(const std::filesystem::path& real) {
  struct stat info;
  // Anything else is never even opened: opening some devices acts on them.
  if (::lstat(real.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  const files::Descriptor file(::open(real.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0 || ::fstat(file.get(), &info) != 0) return std::nullopt;
  if (!S_ISREG(info.st_mode)) return std::nullopt;
  std::string bytes;
  if (!files::read_open_file(file.get(), info, real.string(), bytes, kLocalImageSizeLimit)) return std::nullopt;
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

AssetResponse not_found_response(std::string_view origin) {
  constexpr std::string_view kText = "not found";
  return {.status = 404, .content_type = "text/plain", .body = {kText.begin(), kText.end()},
          .allow_origin = std::string(origin)};
}

}  // namespace

void LocalImageRoots::set(const std::vector<std::string>& folders) {
  std::vector<std::filesystem::path> real;
  for (const auto& folder : folders) {
    if (folder.empty()) continue;
    std::error_code error;
    if (auto path = resolved(folder); path && std::filesystem::is_directory(*path, error)) real.push_back(*path);
  }
  std::lock_guard lock(mutex_);
  folders_ = std::move(real);
}

std::vector<std::filesystem::path> LocalImageRoots::get() const {
  std::lock_guard lock(mutex_);
  return folders_;
}

AssetResponse serve_local_image(std::string_view request_path, const std::vector<std::filesystem::path>& roots,
                                std::string_view origin) {
  if (!request_path.starts_with(kLocalFilePrefix)) return not_found_response(origin);
  const auto path = decoded_path(request_path.substr(kLocalFilePrefix.size()));
  if (!path || path->empty()) return not_found_response(origin);
  // Symbolic links and ".." are resolved before the folder check.
  const auto real = resolved(*path);
  if (!real) return not_found_response(origin);
  const bool allowed = std::any_of(roots.begin(), roots.end(), [&](const std::filesystem::path& root) { return lies_under(*real, root); });
  if (!allowed) return not_found_response(origin);
  auto bytes = read_image_file(*real);
  if (!bytes) return not_found_response(origin);
  const auto type = image_type(*bytes);
  if (!type) return not_found_response(origin);
  return {.status = 200, .content_type = std::string(*type), .body = std::move(*bytes),
          .allow_origin = std::string(origin)};
}

}  // namespace norvane::shell
