#pragma once
// The one error of the file commands. Only its display text reaches the page.

#include <cstdint>
#include <string>

namespace norvane::files {

struct FsError {
  // A file refused for its size is an I/O error to the page; its own kind
  // lets a search tell it from a file that failed to read.
  enum class Kind { Io, PathNotFound, TooLarge };
  Kind kind;
  // The held error's own text for Io and TooLarge, the path as sent otherwise.
  std::string detail;

  static FsError io(std::string message) { return {Kind::Io, std::move(message)}; }
  static FsError os(int error_number);
  static FsError path_not_found(std::string path) { return {Kind::PathNotFound, std::move(path)}; }
  // "File too large: {path} is {size} bytes, over the limit of {limit}".
  static FsError too_large(const std::string& path, uint64_t size, uint64_t limit);

  std::string display() const;
};

}  // namespace norvane::files
