#include "commands/export/export_files.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "files/file_io.h"
#include "lib/os_error.h"

namespace norvane::exporting {
namespace {

ExportError os_failure(int error_number) { return ExportError::io(os_error_text(error_number)); }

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
  if (!fs::is_usable_path(path)) return fail(ExportError::io(std::string(fs::kNulInPath)));
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (file < 0) return fail(os_failure(errno));
  const int write_error = fs::write_all(file, content);
  // A full disk or a network file system may report the failure only here.
  const int close_error = ::close(file) == 0 ? 0 : errno;
  if (write_error) return fail(os_failure(write_error));
  if (close_error) return fail(os_failure(close_error));
  return Nothing{};
}

Result<Nothing, ExportError> open_file(const std::string& path) {
  if (!fs::is_usable_path(path)) return fail(ExportError::export_failed(std::string(fs::kNulInPath)));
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
