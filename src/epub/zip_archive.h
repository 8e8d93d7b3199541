#pragma once
// Read-only access to the entries of a ZIP archive, with a cap on how many
// uncompressed bytes one entry may yield: a hostile archive can declare a
// small size and inflate to gigabytes, so the cap is enforced while reading.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "lib/result.h"

struct zip;

namespace norvane::epub {

struct ZipLibrary;

// Why an entry gave no bytes.
enum class EntryProblem { Missing, Unreadable, TooLarge };

class ZipArchive {
 public:
  // Opens the archive read-only; fails with libzip's text for the reason,
  // or why libzip could not be loaded.
  static Result<ZipArchive, std::string> open(const std::string& path);

  // The entry's bytes, at most `limit` of them; an entry that inflates
  // past the limit is refused whatever size it declares.
  Result<std::string, EntryProblem> read(const std::string& name, std::uint64_t limit) const;

 private:
  ZipArchive(const ZipLibrary& zip, struct zip* archive);
  const ZipLibrary* zip_;
  std::shared_ptr<struct zip> archive_;
};

}  // namespace norvane::epub
