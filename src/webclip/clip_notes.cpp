#include "webclip/clip_notes.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

#include "files/file_io.h"
#include "lib/os_error.h"
#include "lib/random_token.h"
#include "lib/utf8.h"
#include "webclip/clip_text.h"

namespace norvane::webclip {
namespace {

constexpr size_t kMaxStemCharacters = 100;
// The longest file name, in bytes, that Linux file systems take.
constexpr size_t kMaxNameBytes = 255;
// Clips with one title beyond this many give up instead of searching on.
constexpr int kMaxNumberedNames = 10000;
constexpr int kMaxTemporaryTries = 100;

bool is_forbidden(char32_t c) { return c < 0x20 || std::u32string_view(U"<>:\"/\\|?*").find(c) != std::u32string_view::npos; }

// Cuts UTF-8 text to at most `limit` bytes without splitting a character.
std::string_view cut_at_character(std::string_view text, size_t limit) {
  if (text.size() <= limit) return text;
  size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::string note_name(std::string_view stem, int number) {
  const std::string suffix = (number > 1 ? " (" + std::to_string(number) + ")" : std::string()) + ".md";
  return std::string(cut_at_character(stem, kMaxNameBytes - suffix.size())) + suffix;
}

std::string join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Writes the text to a new hidden file in the folder; its path, or the
// error number of what failed (nothing is left behind then).
Result<std::string, int> write_temporary(const std::string& folder, std::string_view text) {
  int fd = -1;
  std::string path;
  // Random names do not meet twice: a name that keeps being taken means
  // the folder is not what it seems, so the tries are few.
  for (int attempt = 0; attempt < kMaxTemporaryTries && fd < 0; ++attempt) {
    path = join(folder, ".clip-" + random_hex(8) + ".tmp");
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return fail(errno);
  }
  if (fd < 0) return fail(EEXIST);
  int error = files::write_all(fd, text);
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    ::unlink(path.c_str());
    return fail(error);
  }
  return path;
}

// Moves the file to `target` unless something is there already: 0, EEXIST
// or another error number.
int move_without_replacing(const std::string& from, const std::string& target) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // File systems without the no-replace rename still refuse to link over a name.
  if (::link(from.c_str(), target.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

}  // namespace

std::string build_clip_note(std::string_view title, std::string_view url, std::string_view content) {
  std::string note;
  note.reserve(title.size() + url.size() + content.size() + 16);
  note.append("# ").append(title).append("\n\n> Source: ").append(url).append("\n\n").append(content);
  return note;
}

std::string clean_clip_title(std::string_view title) {
  std::u32string characters = decode_utf8(utf8::to_lossy(title));
  for (auto& c : characters) {
    if (is_forbidden(c)) c = U'-';
  }
  std::u32string_view stem(characters);
  while (!stem.empty() && is_white_space(stem.front())) stem.remove_prefix(1);
  while (!stem.empty() && is_white_space(stem.back())) stem.remove_suffix(1);
  while (!stem.empty() && stem.front() == U'.') stem.remove_prefix(1);
  while (!stem.empty() && stem.back() == U'.') stem.remove_suffix(1);
  if (stem.empty()) return "untitled";
  return encode_utf8(stem.substr(0, kMaxStemCharacters));
}

Result<std::string, ClipError> save_clip_as_file(const std::string& title, const std::string& markdown, const std::string& folder) {
  if (folder.find('\0') != std::string::npos) return fail(ClipError::fetch_failed(std::string(kNulInPath)));
  const std::string stem = clean_clip_title(title);
  auto temporary = write_temporary(folder, markdown);
  if (!temporary) return fail(ClipError::fetch_failed(os_error_text(temporary.error())));
  for (int number = 1; number <= kMaxNumberedNames; ++number) {
    const std::string path = join(folder, note_name(stem, number));
    const int error = move_without_replacing(temporary.value(), path);
    if (error == 0) return path;
    if (error != EEXIST) {
      ::unlink(temporary.value().c_str());
      return fail(ClipError::fetch_failed(os_error_text(error)));
    }
  }
  ::unlink(temporary.value().c_str());
  return fail(ClipError::fetch_failed(os_error_text(EEXIST)));
}

}  // namespace norvane::webclip
