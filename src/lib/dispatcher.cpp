/*
 * Maps command names to handlers in a table built on first use. Each handler reads its arguments
 * with an ArgReader and returns the reader's failure as the reply if any argument failed.
 * Otherwise it calls the file-system or state function and wraps its result. dispatch_command
 * looks the name up, answers through respond before returning, and returns false for a name it
 * does not know.
 */
#include "lib/dispatcher.h"

#include <unordered_map>

#include "commands/fs/document_files.h"
#include "commands/fs/encoding/read_with_encoding.h"
#include "commands/fs/image_files.h"
#include "commands/fs/workspace/changes.h"
#include "commands/fs/workspace/drives.h"
#include "commands/fs/workspace/listing.h"
#include "commands/fs/workspace/user_folders.h"
#include "lib/states.h"

namespace norvane {
namespace {

using Handler = CommandReply (*)(const CommandCall&);

CommandReply read_file(const CommandCall& call) {
  ArgReader args(call.name, call.payload);
  const auto path = args.text("path");
  if (args.failure()) return failure(*args.failure());
  return to_reply(fs::read_file(path));
}

CommandReply read_file_with_encoding(const CommandCall& call) {
  ArgReader args(call.name, call.payload);
  const auto path = args.text("path");
  const auto encoding = args.optional_text("encoding");
  if (args.failure()) return failure(*args.failure());
  return to_reply(fs::read_file_with_encoding(path, encoding));
}

CommandReply write_file(const CommandCall& call) {
  ArgReader args(call.name, call.payload);
  const auto path = args.text("path");
  const auto content = args.text("content");
  if (args.failure()) return failure(*args.failure());
  return to_reply(fs::write_file(path, content));
}

CommandReply save_image(const CommandCall& call) {
  ArgReader args(call.name, call.payload);
  const auto path = args.text("path");
  const auto data = args.bytes("data");
  if (args.failure()) return failure(*args.failure());
  // The bytes, attached or read from a JSON list, are passed as a view over data, which lives
  // until this call returns.
  return to_reply(fs::save_image(path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size())));
}

CommandReply get_drives(const CommandCall&) { return success(fs::get_drives()); }

CommandReply get_user_folders(const CommandCall&) { return success(fs::get_user_folders()); }

// The workspace commands that take one path: listings and changes.
template <auto body>
CommandReply on_path(const CommandCall& call) {
  // Instantiated once for each fs function passed as body, so each table entry stays a plain
  // function pointer.
  ArgReader args(call.name, call.payload);
  const auto path = args.text("path");
  if (args.failure()) return failure(*args.failure());
  return to_reply(body(path));
}

CommandReply rename_path(const CommandCall& call) {
  ArgReader args(call.name, call.payload);
  const auto old_path = args.text("oldPath");
  const auto new_path = args.text("newPath");
  if (args.failure()) return failure(*args.failure());
  return to_reply(fs::rename_path(old_path, new_path));
}

CommandReply path_exists(const CommandCall& call) {
  ArgReader args(call.name, call.payload);
  const auto path = args.text("path");
  if (args.failure()) return failure(*args.failure());
  return success(fs::path_exists(path));
}

CommandReply get_pending_open_file(const CommandCall& call) {
  auto& state = call.states.get<AppState>();
  std::lock_guard guard(state.lock);
  // std::exchange hands the pending file to the first caller and clears it under the lock, so a
  // second call gets nothing.
  return success(std::exchange(state.pending_open_file, std::nullopt));
}

CommandReply ensure_search_index(const CommandCall& call) {
  auto guard = call.states.get<SearchState>().lock();
  // A poisoned lock fails the call with kPoisonedLock instead of reading the value.
  if (guard.poisoned()) return failure(kPoisonedLock);
  // Only an empty slot gets a fresh PreparedSearch, so repeated calls keep an index that is
  // already prepared.
  if (!guard.value()) guard.value() = PreparedSearch{};
  return success(Nothing{});
}

const std::unordered_map<std::string_view, Handler>& commands() {
  // The static table is built once, on the first call, with thread-safe initialisation; its
  // string_view keys point at literals that last for the whole program.
  static const std::unordered_map<std::string_view, Handler> table = {
      {"read_file_with_encoding", read_file_with_encoding},
      {"read_file", read_file},
      {"write_file", write_file},
      {"save_image", save_image},
      {"get_drives", get_drives},
      {"get_user_folders", get_user_folders},
      {"list_directory", on_path<fs::list_directory>},
      {"list_directory_recursive", on_path<fs::list_directory_recursive>},
      {"create_directory", on_path<fs::create_directory>},
      {"rename_path", rename_path},
      {"delete_file", on_path<fs::delete_file>},
      {"path_exists", path_exists},
      {"get_pending_open_file", get_pending_open_file},
      {"ensure_search_index", ensure_search_index},
  };
  return table;
}

}  // namespace

bool dispatch_command(const CommandCall& call, const Respond& respond) {
  const auto found = commands().find(call.name);
  if (found == commands().end()) return false;
  // The handler runs to completion and respond is called exactly once before true is returned.
  respond(found->second(call));
  return true;
}

}  // namespace norvane
