#pragma once
// Process start-up: logging, the file named on the command line, the shared
// states and the application context.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "config/app_context.h"
#include "config/asset_table.h"
#include "lib/state_registry.h"
#include "shell/core/shell.h"

namespace norvane {

// Logs the argument list and decides the pending file: the first argument
// after the program path, made absolute, when it names something that exists;
// as text, with U+FFFD for bytes that are not UTF-8, unless that text names
// another entry. Logged paths have their control characters escaped.
std::optional<std::string> take_pending_file(const std::vector<std::string>& args);

// The check behind `take_pending_file`, for an argument given in the
// folder `working` (empty when it could not be read: the argument is then
// taken against "."). Logs what it decided.
std::optional<std::string> checked_pending_file(const std::string& argument, const std::filesystem::path& working);

// The process's working folder, empty when it cannot be read.
std::string working_folder();

// Registers the shared states in their fixed order.
void register_states(StateRegistry& states, std::optional<std::string> pending_file);

// Builds the application context on a thread of its own with an 8 MiB
// stack and waits for it. Fails with the text to print before exiting.
Result<config::AppContext, std::string> build_context_on_own_thread(config::AssetBundle assets);

// The whole start-up, then the backend's event loop; answers the process's
// exit status.
int run(int argc, char** argv, shell::ShellBackend backend);

}  // namespace norvane
