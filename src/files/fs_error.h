#pragma once
// The one error of the file commands. Only its display text reaches the page.

#include <string>

namespace norvane::files {

struct FsError {
  enum class Kind { Io, PathNotFound };
  Kind kind;
  // The held error's own text for Io, the path as sent otherwise.
  std::string detail;

  static FsError io(std::string message) { return {Kind::Io, std::move(message)}; }
  static FsError os(int error_number);
  static FsError path_not_found(std::string path) { return {Kind::PathNotFound, std::move(path)}; }

  std::string display() const;
};

}  // namespace norvane::files
