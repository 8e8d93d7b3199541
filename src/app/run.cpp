/*
 * Program entry: sets the log level from NORVANE_LOG, raises the descriptor limit, checks the
 * start's file before registering the states that hold it, builds the app context, and hands the
 * shell its setup.
 */
#include <cstdio>
#include <cstdlib>

#include "app/dispatcher.h"
#include "app/later_start.h"
#include "app/setup_hook.h"
#include "app/startup.h"
#include "config/asset_table.h"
#include "lib/descriptors.h"
#include "lib/logging.h"

namespace norvane {

int run(int argc, char** argv, shell::ShellBackend backend) {
  logging::install(logging::level_from_filter(std::getenv("NORVANE_LOG")));
  raise_descriptor_limit();
  const std::vector<std::string> args(argv, argv + argc);
  StateRegistry states;
  const auto pending_file = take_pending_file(args);
  register_states(states, pending_file);
  auto context = build_context_on_own_thread(config::embedded_assets());
  if (!context) {
    std::fprintf(stderr, "%s\n", context.error().c_str());
    // Without a context there is no window, so the error goes to stderr and the exit code is 101.
    return 101;
  }
  // The same pending file seeds AppState and decides what a later start's handoff says.
  shell::ShellSetup setup{std::move(context).value(), states, dispatch_command, on_setup, later_start_handoff(args, pending_file), take_later_start};
  return backend(setup);
}

}  // namespace norvane
