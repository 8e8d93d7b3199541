/*
 * Opens an EPUB book and answers its title, creator, language and spine length, or writes every
 * readable spine item straight into one JSON array text. Chapter titles come from the flattened
 * table of contents, matched by item path, with numbered fallbacks. Each chapter's serialised size
 * is worked out before it is appended, so the reply buffer stays within the total budget.
 */
#include "commands/fs/epub_commands.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "epub/book_paths.h"
#include "lib/utf8.h"

namespace norvane::fs {
namespace {

struct TocEntry {
  std::string target;
  std::string label;
};

Result<epub::EpubBook, files::FsError> open_book(const std::string& path, const epub::ReadLimits& limits = {}) {
  auto book = epub::EpubBook::open(path, limits);
  if (!book) return fail(files::FsError::io("Failed to open EPUB: " + book.error()));
  return std::move(book.value());
}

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

std::string chapter_title(const epub::EpubBook& book, const std::vector<TocEntry>& toc, const std::string& id, size_t position) {
  if (const auto path = book.item_path(id)) {
    for (const auto& entry : toc) {
      if (epub::same_path(entry.target, *path)) return entry.label;
    }
  }
  return fmt::format("Chapter {}", position + 1);
}

}  // namespace

Result<EpubInfo, files::FsError> read_epub_info(const std::string& path) {
  auto book = open_book(path);
  if (!book) return fail(book.error());
  const auto& opened = book.value();
  return EpubInfo{first_metadata(opened, "title"), first_metadata(opened, "creator"), first_metadata(opened, "language"),
                  opened.spine().size()};
}

Result<JsonText, files::FsError> read_epub_chapters(const std::string& path, const epub::ReadLimits& limits) {
  auto book = open_book(path, limits);
  if (!book) return fail(book.error());
  const auto& opened = book.value();
  std::vector<TocEntry> toc;
  collect_toc_entries(opened.toc(), toc);
  JsonText reply;
  reply.text = "[";
  for (size_t i = 0; i < opened.spine().size(); ++i) {
    const auto& id = opened.spine()[i];
    auto bytes = opened.resource(id);
    if (!bytes && bytes.error() == epub::EntryProblem::TooLarge) {
      return fail(files::FsError::io(fmt::format("EPUB item {} is larger than {} bytes", id, limits.entry_bytes)));
    }
    if (!bytes) continue;
    // Valid content is moved, not copied; otherwise a lossy copy is made, and the raw bytes are
    // released on the next line so only one copy stays alive.
    const std::string content = utf8::is_valid(bytes.value()) ? std::move(bytes.value()) : utf8::to_lossy(bytes.value());
    bytes.value() = {};
    const std::string title = utf8::to_lossy(chapter_title(opened, toc, id, i));
    // The comma depends on the buffer size: anything past the opening "[" means an earlier chapter
    // was written. Skipped items therefore leave no stray comma.
    const std::string head = fmt::format(R"({}{{"index":{},"title":)", reply.text.size() > 1 ? "," : "", i);
    // sizeof counts the literal's NUL, hence the minus one; the closing "}" is part of that
    // literal. Example: a first head {"index":0,"title": of 19 bytes, a title quoting to 9 bytes
    // and content quoting to 100 give 19 + 9 + 12 + 100 = 140.
    const size_t size = head.size() + json_text::quoted_size(title) + sizeof R"(,"content":})" - 1 + json_text::quoted_size(content);
    // Checked before anything is written, so the buffer never passes the budget.
    if (reply.text.size() + size + 1 > limits.total_bytes) {
      return fail(files::FsError::io(fmt::format("EPUB chapters exceed {} bytes in total", limits.total_bytes)));
    }
    reply.text += head;
    json_text::append_string(reply.text, title);
    reply.text += R"(,"content":)";
    json_text::append_string(reply.text, content);
    reply.text += '}';
  }
  reply.text += ']';
  return reply;
}

std::string to_json(const EpubInfo& info) {
  nlohmann::ordered_json record;
  record["title"] = info.title;
  record["author"] = info.author;
  record["language"] = info.language;
  record["chapter_count"] = info.chapter_count;
  return record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace norvane::fs
