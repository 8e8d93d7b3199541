#include "commands/export/export_files.h"

#include <gio/gio.h>

#include <memory>

#include "files/file_io.h"

namespace norvane::exporting {
namespace {

struct GObjectDeleter {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GPtr = std::unique_ptr<T, GObjectDeleter>;

ExportError launcher_failure(GError* error) {
  auto failure = ExportError::export_failed(error->message);
  g_error_free(error);
  return failure;
}

}  // namespace

Result<Nothing, ExportError> save_export(const std::string& path, const std::string& content) {
  if (!files::is_usable_path(path)) return fail(ExportError::io(std::string(files::kNulInPath)));
  // As a document is saved: a failed write leaves the earlier export whole.
  if (auto saved = files::replace_file(path, content); !saved) return fail(ExportError::io(saved.error().detail));
  return Nothing{};
}

Result<Nothing, ExportError> open_file(const std::string& path) {
  if (!files::is_usable_path(path)) return fail(ExportError::export_failed(std::string(files::kNulInPath)));
  // The path goes to the launcher as a file, never through a shell.
  GPtr<GFile> file(g_file_new_for_path(path.c_str()));
  GError* error = nullptr;
  GPtr<GAppInfo> app(g_file_query_default_handler(file.get(), nullptr, &error));
  if (!app) return fail(launcher_failure(error));
  GList files = {file.get(), nullptr, nullptr};
  if (!g_app_info_launch(app.get(), &files, nullptr, &error)) return fail(launcher_failure(error));
  return Nothing{};
}

}  // namespace norvane::exporting
