#include "app/later_start.h"

#include <filesystem>
#include <mutex>

#include "app/startup.h"
#include "app/states.h"
#include "lib/json_text.h"
#include "lib/logging.h"

namespace norvane {
namespace {

// Files waiting for the page at most: enough for any selection a file
// manager opens at once, and a bound on what a flood of starts can hold.
constexpr size_t kMostWaitingFiles = 1024;

// The working folder and the argument are joined by a NUL, which neither
// can hold; a message without one names no file.
constexpr char kSeparator = '\0';

}  // namespace

shell::Handoff later_start_handoff(const std::vector<std::string>& args, const std::optional<std::string>& pending_file) {
  std::string message = working_folder();
  if (args.size() < 2) return {message, "Norvane is already running; its window was brought to the front", 0};
  if (!pending_file) return {message, "Norvane is already running; this start's file was not handed over (see the warning above)", 1};
  message += kSeparator;
  message += args[1];
  return {message, "Norvane is already running; it was handed this start's file", 0};
}

bool take_later_start(StateRegistry& states, const std::string& message) {
  const auto separator = message.find(kSeparator);
  if (separator == std::string::npos) return true;
  const std::string argument = message.substr(separator + 1);
  std::filesystem::path working(message.substr(0, separator));
  // Without the start's own folder, a relative name would be taken against
  // this program's folder and open another file.
  if (!working.is_absolute()) working.clear();
  const auto log = logging::logger("norvane_lib");
  if (argument.find(kSeparator) != std::string::npos || (working.empty() && !std::filesystem::path(argument).is_absolute())) {
    log->warn("无法确定交来的文件: {}", json_text::escape_controls(argument));
    return false;
  }
  auto file = checked_pending_file(argument, working);
  if (!file) return false;
  auto& state = states.get<AppState>();
  std::lock_guard guard(state.lock);
  if (state.pending_open_files.size() >= kMostWaitingFiles) {
    log->warn("待打开的文件太多，未打开: {}", json_text::escape_controls(*file));
    return false;
  }
  state.pending_open_files.push_back(std::move(*file));
  return true;
}

}  // namespace norvane
