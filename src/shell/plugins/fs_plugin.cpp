/*
 * Answers the file-system plugin's commands. allow_image_folders hands its list of folders to the
 * shared image roots. Every path command, and the line reader's follow-up, is answered with a
 * failure only after its arguments are read, so a malformed call gets the argument error rather
 * than the refusal. Any other command returns false and is left to other plugins.
 */
#include "shell/plugins/fs_plugin.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

namespace norvane::shell {
namespace {

// The commands that take a path argument, each refused by forbidden. The line reader's follow-up
// takes a resource id instead, so it is matched apart.
constexpr std::array<std::string_view, 6> kPathCommands = {
    "exists", "mkdir", "read_dir", "read_file", "read_text_file", "read_text_file_lines",
};

// A line reader would have come from read_text_file_lines, which no path
// passes, so no resource id names one.
CommandReply next_line(ArgReader& args) {
  const auto rid = args.number("rid");
  if (args.failure()) return failure(*args.failure());
  return failure(fmt::format("resource id {} is invalid", rid));
}

CommandReply forbidden(ArgReader& args) {
  const auto path = args.text("path");
  if (args.failure()) return failure(*args.failure());
  return failure(fmt::format("forbidden path: {}", path));
}

CommandReply allow_image_folders(ArgReader& args, LocalImageRoots& roots) {
  const auto folders = args.text_list("folders");
  if (args.failure()) return failure(*args.failure());
  roots.set(folders);
  return success(Nothing{});
}

}  // namespace

bool FsPlugin::handle(std::string_view command, const Payload& payload, const Respond& respond) {
  if (command == "allow_image_folders") {
    ArgReader args(command, payload);
    respond(allow_image_folders(args, image_roots_));
    return true;
  }
  const bool takes_path = std::find(kPathCommands.begin(), kPathCommands.end(), command) != kPathCommands.end();
  if (!takes_path && command != "read_text_file_lines_next") return false;
  ArgReader args(command, payload);
  respond(takes_path ? forbidden(args) : next_line(args));
  return true;
}

}  // namespace norvane::shell
