#include "desktop/launcher.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "files/descriptor.h"
#include "lib/os_error.h"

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

// The file's type, guessed as GIO guesses it from the name and the first
// bytes. GIO's own guess opens the file after finding it regular, and waits
// in that open for ever when a FIFO was put there meanwhile; here the opened
// file is what is examined, and nothing waits.
Result<std::string, std::string> content_type_of(const std::string& path) {
  const files::Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat info;
  if (file.get() < 0 || ::fstat(file.get(), &info) != 0) return fail(os_error_text(errno));
  if (!S_ISREG(info.st_mode)) return fail("Not a regular file: " + path);
  char head[4096];
  const ssize_t length = ::read(file.get(), head, sizeof head);
  if (length < 0) return fail(os_error_text(errno));
  gchar* guessed = g_content_type_guess(path.c_str(), reinterpret_cast<const guchar*>(head), static_cast<gsize>(length), nullptr);
  std::string type(guessed);
  g_free(guessed);
  return type;
}

}  // namespace

Result<Nothing, std::string> open_file(const std::string& path) {
  const auto type = content_type_of(path);
  if (!type) return fail(type.error());
  GPtr<GAppInfo> app(g_app_info_get_default_for_type(type.value().c_str(), FALSE));
  if (!app) return fail("No application is registered as handling this file");
  // The path goes to the launcher as a file, never through a shell.
  GPtr<GFile> file(g_file_new_for_path(path.c_str()));
  GError* error = nullptr;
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
