#pragma once
// A small EPUB reader: the container, the package document (metadata,
// manifest, spine), the table of contents (the EPUB 3 navigation document,
// else the EPUB 2 NCX) and the resources, all read from the ZIP archive.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "epub/zip_archive.h"
#include "lib/result.h"

namespace norvane::epub {

// Caps on what one book may make the reader hold in memory.
struct ReadLimits {
  std::uint64_t entry_bytes = std::uint64_t{64} << 20;   // any one archive entry, uncompressed
  // The chapters' whole reply, as JSON. The page holds it twice over while
  // it arrives, so this stays well below what a window can spare.
  std::uint64_t total_bytes = std::uint64_t{256} << 20;
};

struct MetadataEntry {
  std::string name;  // the element's local name: "title", "creator", "meta"...
  std::string value;
};

struct TocNode {
  std::string label;
  std::string target;  // an archive path; a fragment stays on it
  std::vector<TocNode> children;
};

class EpubBook {
 public:
  // Fails with a text saying what is wrong with the file.
  static Result<EpubBook, std::string> open(const std::string& path, const ReadLimits& limits = {});

  const std::vector<MetadataEntry>& metadata() const { return metadata_; }
  // The manifest ids of the reading order, linear or not.
  const std::vector<std::string>& spine() const { return spine_; }
  const std::vector<TocNode>& toc() const { return toc_; }
  // The archive path of a manifest item.
  std::optional<std::string> item_path(const std::string& id) const;
  // A manifest item's bytes.
  Result<std::string, EntryProblem> resource(const std::string& id) const;

 private:
  EpubBook(ZipArchive archive, ReadLimits limits) : archive_(std::move(archive)), limits_(limits) {}

  struct Item {
    std::string path;
    std::string media_type;
    std::string properties;
  };

  ZipArchive archive_;
  ReadLimits limits_;
  std::vector<MetadataEntry> metadata_;
  std::map<std::string, Item, std::less<>> manifest_;
  std::vector<std::string> spine_;
  std::vector<TocNode> toc_;

  friend struct PackageReader;
};

}  // namespace norvane::epub
