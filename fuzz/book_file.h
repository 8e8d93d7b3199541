#pragma once
// The EPUB targets hand the reader a real file, as the program does: the
// reader opens books by path. One scratch file per process, rewritten for
// each input, under /dev/shm when it exists so the disk is left alone.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "commands/fs/epub_commands.h"

namespace norvane::fuzzing {

inline const std::string& scratch_book_path() {
  static const std::string path = [] {
    std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm/norvane-fuzz-XXXXXX" : "/tmp/norvane-fuzz-XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) std::abort();
    close(fd);
    std::atexit([] { unlink(scratch_book_path().c_str()); });
    return pattern;
  }();
  return path;
}

// Both readings of the book; an answer is either an error or a record whose
// JSON is well-formed (the reply the page receives).
inline void read_book(const std::string& path) {
  epub::ReadLimits limits;
  limits.entry_bytes = 1 << 20;
  limits.total_bytes = 4 << 20;
  if (auto info = fs::read_epub_info(path)) {
    if (info.value().chapter_count == 0 && !fs::to_json(info.value()).ends_with("\"chapter_count\":0}")) std::abort();
  }
  if (auto chapters = fs::read_epub_chapters(path, limits)) {
    const auto reply = nlohmann::json::parse(chapters.value().text, nullptr, false);
    if (!reply.is_array()) std::abort();
    std::uint64_t previous = 0;
    for (const auto& chapter : reply) {
      const auto index = chapter.at("index").get<std::uint64_t>();
      if (index < previous) std::abort();
      previous = index;
    }
  }
}

}  // namespace norvane::fuzzing
