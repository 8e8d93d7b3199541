/*
 * Start-up helpers: turn the start's first argument into an absolute, existing path given to the
 * page as UTF-8 text, register the shared states seeded with that path, and build the app context
 * on a thread with an 8 MiB stack that is joined before returning. checked_pending_file also
 * checks files from later starts, each against that start's own working folder.
 */
#include "app/startup.h"

#include <pthread.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <fmt/format.h>

#include "app/states.h"
#include "commands/search/search_state.h"
#include "lib/json_text.h"
#include "lib/logging.h"
#include "lib/os_error.h"
#include "lib/utf8.h"

namespace norvane {
namespace {

constexpr size_t kContextStackSize = 8 * 1024 * 1024;

// Joins the quoted arguments with ", " inside brackets, so the whole argument list fits on one log
// line.
std::string argument_list(const std::vector<std::string>& args) {
  std::string text = "[";
  for (size_t i = 0; i < args.size(); ++i) {
    if (i) text += ", ";
    text += json_text::debug_quoted(args[i]);
  }
  return text + "]";
}

std::filesystem::path make_absolute(const std::string& argument, const std::filesystem::path& working) {
  const std::filesystem::path path(argument);
  if (path.is_absolute()) return path;
  // An empty working folder falls back to ".", e.g. "notes.md" becomes "./notes.md".
  return (working.empty() ? std::filesystem::path(".") : working) / path;
}

// True when the path can be examined, following links.
bool exists(const std::string& path) {
  struct stat info;
  // A name holding NUL is refused before stat, since c_str would cut it at the NUL and test a
  // different path.
  return path.find('\0') == std::string::npos && ::stat(path.c_str(), &info) == 0;
}

struct ContextJob {
  config::AssetBundle assets;
  // Holds a failure until build_context stores the real result.
  Result<config::AppContext, std::string> result = fail(std::string("the context was not built"));
};

void* build_context(void* data) {
  auto& job = *static_cast<ContextJob*>(data);
  // Runs on the new thread; the job lives on the caller's stack, which stays alive because the
  // caller joins before returning.
  job.result = config::build_app_context(std::move(job.assets));
  return nullptr;
}

}  // namespace

std::string working_folder() {
  std::error_code error;
  const auto folder = std::filesystem::current_path(error);
  // An unreadable current folder gives an empty string, which make_absolute treats as ".".
  return error ? std::string() : folder.string();
}

std::optional<std::string> take_pending_file(const std::vector<std::string>& args) {
  logging::logger("norvane_lib")->info("启动参数: {}", argument_list(args));
  // A start without an argument has no file to open.
  if (args.size() < 2) return std::nullopt;
  return checked_pending_file(args[1], working_folder());
}

std::optional<std::string> checked_pending_file(const std::string& argument, const std::filesystem::path& working) {
  const auto log = logging::logger("norvane_lib");
  const auto path = make_absolute(argument, working).string();
  const auto logged = json_text::escape_controls(path);
  if (!exists(path)) {
    log->warn("文件不存在: {}", logged);
    return std::nullopt;
  }
  // The page takes text only: a name that is not UTF-8 reaches it with
  // U+FFFD for its stray bytes, a path whose read then fails. Should that
  // text name another entry, it would open in place of the one asked for.
  auto text = utf8::to_lossy(path);
  // Refused only when the lossy text differs from the real name and itself names an existing
  // entry.
  if (text != path && exists(text)) {
    log->warn("文件名不是有效的 UTF-8: {}", logged);
    return std::nullopt;
  }
  log->info("待打开文件: {}", logged);
  // When the path is already valid UTF-8, the returned text is the path unchanged.
  return text;
}

void register_states(StateRegistry& states, std::optional<std::string> pending_file) {
  states.manage<AppState>(std::move(pending_file));
  // The search state starts empty; ensure_search_index fills it.
  states.manage<search::SearchState>();
}

Result<config::AppContext, std::string> build_context_on_own_thread(config::AssetBundle assets) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kContextStackSize);
  ContextJob job{std::move(assets)};
  pthread_t thread;
  const int error = pthread_create(&thread, &attributes, build_context, &job);
  pthread_attr_destroy(&attributes);
  // With no thread created, the context is never built and the OS error text is returned.
  if (error != 0) return fail("unable to create thread with 8MiB stack: " + os_error_text(error));
  pthread_setname_np(thread, "app-context");
  // Joining blocks until the build ends, so `job` is read only after the thread has finished
  // writing it.
  pthread_join(thread, nullptr);
  if (!job.result) return fail("error while building the application context: " + job.result.error());
  return std::move(job.result);
}

}  // namespace norvane
