/*
 * Supplies the shell's setup hook, which starts the clip server saving into the working folder,
 * read as text.
 */
#include "app/setup_hook.h"

#include "app/startup.h"
#include "lib/utf8.h"
#include "webclip/clip_server.h"

namespace norvane {

std::string working_folder_text() { return utf8::to_lossy(working_folder()); }

void on_setup(StateRegistry&) { webclip::launch_clip_server(webclip::make_clip_folder(working_folder_text())); }

}  // namespace norvane
