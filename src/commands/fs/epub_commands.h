#pragma once
// The commands that read an EPUB book for the reader view: its information,
// and all of its readable spine items as chapters.

#include <cstdint>
#include <string>

#include "epub/epub_book.h"
#include "files/fs_error.h"
#include "lib/json_text.h"
#include "lib/result.h"

namespace norvane::fs {

struct EpubInfo {
  std::string title;
  std::string author;
  std::string language;
  std::uint64_t chapter_count;
};

Result<EpubInfo, files::FsError> read_epub_info(const std::string& path);

// The list of chapters, {index, title, content} each, written as JSON while
// the chapters are read: one buffer holds the whole reply, and its size is
// what the reply budget (`total_bytes`) counts, every spine reference of a
// shared chapter and every escape included. A book whose reply would pass
// the budget fails with the limit's text.
Result<JsonText, files::FsError> read_epub_chapters(const std::string& path, const epub::ReadLimits& limits);
inline Result<JsonText, files::FsError> read_epub_chapters(const std::string& path) { return read_epub_chapters(path, {}); }

std::string to_json(const EpubInfo& info);

}  // namespace norvane::fs
