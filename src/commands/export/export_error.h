#pragma once
// The one error of the export commands. Only its display text reaches the page.

#include <string>

namespace norvane::exporting {

struct ExportError {
  enum class Kind { Io, ReadFile, Export };
  Kind kind;
  // The I/O error's text for Io, the held text otherwise.
  std::string detail;

  static ExportError io(std::string message) { return {Kind::Io, std::move(message)}; }
  static ExportError read_file(std::string message) { return {Kind::ReadFile, std::move(message)}; }
  static ExportError export_failed(std::string message) { return {Kind::Export, std::move(message)}; }

  std::string display() const {
    switch (kind) {
      case Kind::Io: return "IO error: " + detail;
      case Kind::ReadFile: return "Read file error: " + detail;
      case Kind::Export: return "Export error: " + detail;
    }
    return detail;
  }
};

}  // namespace norvane::exporting
