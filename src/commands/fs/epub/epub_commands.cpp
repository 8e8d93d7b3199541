/*
 * Opens an EPUB book and answers either its title, creator, language and spine length, or each
 * readable spine item as a chapter; both results are then written as JSON. Chapter titles come
 * from the table of contents, flattened once per read and matched by item path, with a number as
 * the fallback. Reading stops with an error when one item is too large or when the summed raw
 * sizes pass the total limit.
 */
#include "commands/fs/epub/epub_commands.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "commands/fs/epub/book_paths.h"
#include "lib/utf8.h"

namespace norvane::fs {
namespace {

struct TocEntry {
  std::string target;
  std::string label;
};

Result<epub::EpubBook, FsError> open_book(const std::string& path, const epub::ReadLimits& limits = {}) {
  auto book = epub::EpubBook::open(path, limits);
  if (!book) return fail(FsError::io("Failed to open EPUB: " + book.error()));
  return std::move(book.value());
}

// The first entry with that name wins; an absent name gives an empty string.
std::string first_metadata(const epub::EpubBook& book, std::string_view name) {
  for (const auto& entry : book.metadata()) {
    if (entry.name == name) return entry.value;
  }
  return {};
}

// Depth-first pre-order: an entry before its children, siblings in order.
void collect_toc_entries(const std::vector<epub::TocNode>& nodes, std::vector<TocEntry>& out) {
  for (const auto& node : nodes) {
    out.push_back({node.target, node.label});
    collect_toc_entries(node.children, out);
  }
}

// A linear search for each chapter: the first flattened entry whose target is the item's path
// wins, so a parent beats its children. Position 0 gives "Chapter 1".
std::string chapter_title(const epub::EpubBook& book, const std::vector<TocEntry>& toc, const std::string& id, size_t position) {
  if (const auto path = book.item_path(id)) {
    for (const auto& entry : toc) {
      if (epub::same_path(entry.target, *path)) return entry.label;
    }
  }
  return fmt::format("Chapter {}", position + 1);
}

}  // namespace

Result<EpubInfo, FsError> read_epub_info(const std::string& path) {
  auto book = open_book(path);
  if (!book) return fail(book.error());
  const auto& opened = book.value();
  return EpubInfo{first_metadata(opened, "title"), first_metadata(opened, "creator"), first_metadata(opened, "language"),
                  opened.spine().size()};
}

Result<std::vector<EpubChapter>, FsError> read_epub_chapters(const std::string& path, const epub::ReadLimits& limits) {
  auto book = open_book(path, limits);
  if (!book) return fail(book.error());
  const auto& opened = book.value();
  std::vector<TocEntry> toc;
  collect_toc_entries(opened.toc(), toc);
  std::vector<EpubChapter> chapters;
  std::uint64_t total = 0;
  for (size_t i = 0; i < opened.spine().size(); ++i) {
    const auto& id = opened.spine()[i];
    auto bytes = opened.resource(id);
    // An oversized item ends the whole read; any other missing resource is skipped, which leaves a
    // gap in the indices.
    if (!bytes && bytes.error() == epub::EntryProblem::TooLarge) {
      return fail(FsError::io(fmt::format("EPUB item {} is larger than {} bytes", id, limits.entry_bytes)));
    }
    if (!bytes) continue;
    // The budget counts raw bytes, before lossy conversion may change the size.
    total += bytes.value().size();
    if (total > limits.total_bytes) return fail(FsError::io(fmt::format("EPUB chapters exceed {} bytes in total", limits.total_bytes)));
    chapters.push_back({i, chapter_title(opened, toc, id, i), utf8::to_lossy(bytes.value())});
  }
  return chapters;
}

std::string to_json(const EpubInfo& info) {
  nlohmann::ordered_json record;
  record["title"] = info.title;
  record["author"] = info.author;
  record["language"] = info.language;
  record["chapter_count"] = info.chapter_count;
  // Invalid UTF-8 in any string is replaced during the dump instead of throwing.
  return record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string to_json(const std::vector<EpubChapter>& chapters) {
  auto list = nlohmann::ordered_json::array();
  for (const auto& chapter : chapters) {
    nlohmann::ordered_json record;
    record["index"] = chapter.index;
    record["title"] = chapter.title;
    record["content"] = chapter.content;
    list.push_back(std::move(record));
  }
  return list.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace norvane::fs
