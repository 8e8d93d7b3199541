/*
 * Checks each path with files::is_usable_path before touching it, then saves export text or opens
 * a file on the desktop; save failures become Io errors and open failures become Export errors.
 */
#include "commands/export/export_files.h"

#include "desktop/launcher.h"
#include "files/file_io.h"

namespace norvane::exporting {
Result<Nothing, ExportError> save_export(const std::string& path, const std::string& content) {
  if (!files::is_usable_path(path)) return fail(ExportError::io(std::string(files::kNulInPath)));
  // As a document is saved: a failed write leaves the earlier export whole.
  if (auto saved = files::replace_file(path, content); !saved) return fail(ExportError::io(saved.error().detail));
  return Nothing{};
}

Result<Nothing, ExportError> open_file(const std::string& path) {
  if (!files::is_usable_path(path)) return fail(ExportError::export_failed(std::string(files::kNulInPath)));
  // The launcher's error text is kept as the detail, shown after "Export error: ".
  if (auto opened = desktop::open_file(path); !opened) return fail(ExportError::export_failed(opened.error()));
  return Nothing{};
}

}  // namespace norvane::exporting
