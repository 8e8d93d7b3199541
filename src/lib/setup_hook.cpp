#include "lib/setup_hook.h"

#include <filesystem>

#include "commands/webclip/clip_server.h"
#include "lib/utf8.h"

namespace norvane {

std::string working_folder_text() {
  std::error_code error;
  const auto folder = std::filesystem::current_path(error);
  return error ? std::string() : utf8::to_lossy(folder.string());
}

void on_setup(shell::StateRegistry&) { webclip::launch_clip_server(webclip::make_clip_folder(working_folder_text())); }

}  // namespace norvane
