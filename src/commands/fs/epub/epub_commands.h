#pragma once
// The commands that read an EPUB book for the reader view: its information,
// and all of its readable spine items as chapters.

#include <cstdint>
#include <string>
#include <vector>

#include "commands/fs/epub/epub_book.h"
#include "commands/fs/fs_error.h"
#include "lib/result.h"

namespace norvane::fs {

struct EpubInfo {
  std::string title;
  std::string author;
  std::string language;
  std::uint64_t chapter_count;
};

struct EpubChapter {
  std::uint64_t index;
  std::string title;
  std::string content;
};

Result<EpubInfo, FsError> read_epub_info(const std::string& path);
Result<std::vector<EpubChapter>, FsError> read_epub_chapters(const std::string& path, const epub::ReadLimits& limits);
inline Result<std::vector<EpubChapter>, FsError> read_epub_chapters(const std::string& path) { return read_epub_chapters(path, {}); }

std::string to_json(const EpubInfo& info);
std::string to_json(const std::vector<EpubChapter>& chapters);

}  // namespace norvane::fs
