/*
 * Starts the clip server with the working folder when setup runs, and stores a file named at a
 * later start for the app to open.
 */
#include "lib/setup_hook.h"

#include <filesystem>

#include "lib/states.h"
#include "lib/utf8.h"
#include "webclip/clip_server.h"

namespace norvane {

std::string working_folder_text() {
  std::error_code error;
  const auto folder = std::filesystem::current_path(error);
  // A folder that cannot be read gives empty text instead of an error.
  return error ? std::string() : utf8::to_lossy(folder.string());
}

void on_setup(shell::StateRegistry&) { webclip::launch_clip_server(webclip::make_clip_folder(working_folder_text())); }

void on_later_start(shell::StateRegistry& states, const std::string& file) {
  if (file.empty()) return;
  auto& state = states.get<AppState>();
  std::lock_guard guard(state.lock);
  // Written under the state's lock; an empty file name leaves any pending one untouched.
  state.pending_open_file = file;
}

}  // namespace norvane
