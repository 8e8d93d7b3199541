#include "desktop/launcher.h"

#include <gio/gio.h>

#include <memory>

namespace norvane::desktop {
namespace {

struct GObjectDeleter {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GPtr = std::unique_ptr<T, GObjectDeleter>;

std::string launcher_failure(GError* error) {
  std::string text = error->message;
  g_error_free(error);
  return text;
}

}  // namespace

Result<Nothing, std::string> open_file(const std::string& path) {
  // The path goes to the launcher as a file, never through a shell.
  GPtr<GFile> file(g_file_new_for_path(path.c_str()));
  GError* error = nullptr;
  GPtr<GAppInfo> app(g_file_query_default_handler(file.get(), nullptr, &error));
  if (!app) return fail(launcher_failure(error));
  GList files = {file.get(), nullptr, nullptr};
  if (!g_app_info_launch(app.get(), &files, nullptr, &error)) return fail(launcher_failure(error));
  return Nothing{};
}

Result<Nothing, std::string> open_address(const std::string& address) {
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(address.c_str(), nullptr, &error)) return fail(launcher_failure(error));
  return Nothing{};
}

}  // namespace norvane::desktop
