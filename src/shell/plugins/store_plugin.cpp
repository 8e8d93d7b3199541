/*
 * Serves key-value stores kept as JSON files under the plugin's folder. load turns a path from the
 * page into a normalized file inside that folder, reads the file once into memory and answers with
 * a resource id. Every other command except get_store names a store by that id and works on the
 * in-memory object, which reaches disk only on save and is replaced from disk only on reload.
 * Folders are reached through PrivateFolder handles, opened from the top folder down on each read
 * or save, and created only when saving.
 */
#include "shell/plugins/store_plugin.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <fmt/format.h>

#include "files/file_io.h"

namespace norvane::shell {
namespace {

using Json = nlohmann::ordered_json;

// Success with a JSON value. Numbers go through here because `success` on a
// plain integer would pick the reply for a boolean.
CommandReply json_reply(const Json& value) { return success(value); }

constexpr mode_t kStoreFileMode = 0600;

std::string folder_failure(const std::filesystem::path& folder, const std::string& reason) {
  return fmt::format("store folder {} cannot be used: {}", folder.string(), reason);
}

}  // namespace

// Opens the top folder once, making it when it is missing, and keeps it in opened_. A failure is
// returned, and the next call tries again.
std::optional<std::string> StorePlugin::open_folder() {
  if (opened_) return std::nullopt;
  auto opened = files::PrivateFolder::open(folder_, true);
  if (!opened) return opened.error();
  opened_.emplace(std::move(opened).value());
  return std::nullopt;
}

Result<const files::PrivateFolder*, std::string> StorePlugin::folder_of(const std::filesystem::path& file, bool create,
                                                                       std::optional<files::PrivateFolder>& sub) {
  if (!opened_) {
    struct stat info;
    // When only reading, a top folder that does not exist yet is no error: the null folder tells
    // read_store there are no entries. Any other lstat failure goes on to open_folder, which
    // reports the problem.
    if (!create && ::lstat(folder_.c_str(), &info) != 0 && errno == ENOENT) return nullptr;
    if (auto problem = open_folder()) return fail(folder_failure(folder_, *problem));
  }
  const files::PrivateFolder* at = &*opened_;
  auto within = folder_;
  // file is folder_ joined with a normalized relative name, so the relative parent yields just the
  // subfolders in between. For "a/b/s.json" the loop opens a and then b; for "s.json" it sees only
  // ".".
  for (const auto& part : file.parent_path().lexically_relative(folder_)) {
    if (part == ".") continue;
    within /= part;
    // Reading stops with a null folder at the first missing subfolder instead of creating it.
    if (!create && !at->examine(part.string())) return nullptr;
    auto next = at->subfolder(part.string(), create);
    if (!next) return fail(folder_failure(within, next.error()));
    // Each subfolder replaces the last one in the caller's sub, which must outlive the returned
    // pointer, since that pointer aims into sub or into opened_.
    sub.emplace(std::move(next).value());
    at = &*sub;
  }
  return at;
}

// The entries kept in `file`; a file that does not exist holds none.
Result<nlohmann::ordered_json, std::string> StorePlugin::read_store(const std::filesystem::path& file) {
  std::optional<files::PrivateFolder> sub;
  const auto folder = folder_of(file, false, sub);
  if (!folder) return fail(folder.error());
  const auto name = file.filename().string();
  // A missing folder or file reads as an empty object, so loading a store that was never saved
  // succeeds.
  if (!folder.value() || !folder.value()->examine(name)) return Json::object();
  const auto read = folder.value()->read(name, kFileLimit);
  if (!read) return fail(fmt::format("store file {} cannot be read: {}", file.string(), read.error().display()));
  auto entries = Json::parse(read.value().bytes, nullptr, false);
  // Bad JSON parses without exceptions to a discarded value, and like any value that is not an
  // object, an array for example, it fails the load.
  if (!entries.is_object()) return fail(fmt::format("store file {} does not hold a JSON object", file.string()));
  return entries;
}

const std::map<std::string_view, StorePlugin::Handler>& StorePlugin::handlers() {
  // Built on the first call and shared by every plugin object; reset maps to the same member as
  // clear.
  static const std::map<std::string_view, Handler> table = {
      {"load", &StorePlugin::load},       {"get_store", &StorePlugin::get_store},
      {"set", &StorePlugin::set},         {"get", &StorePlugin::get},
      {"has", &StorePlugin::has},         {"delete", &StorePlugin::remove},
      {"clear", &StorePlugin::clear},     {"reset", &StorePlugin::clear},
      {"keys", &StorePlugin::keys},       {"values", &StorePlugin::values},
      {"entries", &StorePlugin::entries}, {"length", &StorePlugin::length},
      {"reload", &StorePlugin::reload},   {"save", &StorePlugin::save},
  };
  return table;
}

bool StorePlugin::handle(std::string_view command, const Payload& payload, const Respond& respond) {
  const auto found = handlers().find(command);
  if (found == handlers().end()) return false;
  ArgReader args(command, payload);
  respond((this->*found->second)(args));
  return true;
}

// The page names store files, so a name must not lead out of the data
// folder, nor name the folder itself, nor be cut short at a NUL byte.
Result<std::filesystem::path, std::string> StorePlugin::file_of(const std::string& path) const {
  // For example "settings.json" and "a/s.json" pass; "/etc/x", "../x" and "a/../b" fail, and so do
  // "a/", "." and "a/.", which have no usable file name.
  const std::filesystem::path name(path);
  const bool inside = files::is_usable_path(path) && name.is_relative() && name.has_filename() && name.filename() != "." &&
                      std::none_of(name.begin(), name.end(), [](const auto& part) { return part == ".."; });
  if (!inside) return fail(fmt::format("path not allowed: {}", path));
  // Normalizing makes "a/./s.json" and "a//s.json" the same file, so rid_of finds one store for
  // both.
  return (folder_ / name).lexically_normal();
}

Result<StorePlugin::Store*, std::string> StorePlugin::store_of(std::uint32_t rid, const ArgReader& args) {
  if (args.failure()) return fail(*args.failure());
  const auto found = stores_.find(rid);
  if (found == stores_.end()) return fail(fmt::format("resource id {} is invalid", rid));
  return &found->second;
}

std::optional<std::uint32_t> StorePlugin::rid_of(const std::filesystem::path& file) const {
  const auto found = std::find_if(stores_.begin(), stores_.end(), [&](const auto& entry) { return entry.second.file == file; });
  if (found == stores_.end()) return std::nullopt;
  return found->first;
}

CommandReply StorePlugin::load(ArgReader& args) {
  const auto path = args.text("path");
  if (args.failure()) return failure(*args.failure());
  const auto file = file_of(path);
  if (!file) return failure(file.error());
  // Loading a file that is already loaded returns its id without reading the disk, so unsaved
  // changes in memory survive; only reload rereads the file.
  if (const auto rid = rid_of(file.value())) return json_reply(*rid);
  auto entries = read_store(file.value());
  if (!entries) return failure(entries.error());
  // Ids only grow, and no command here removes a store, so an id stays valid for as long as the
  // plugin lives.
  stores_.emplace(next_rid_, Store{file.value(), std::move(entries).value()});
  return json_reply(next_rid_++);
}

CommandReply StorePlugin::get_store(ArgReader& args) {
  const auto path = args.text("path");
  if (args.failure()) return failure(*args.failure());
  const auto file = file_of(path);
  if (!file) return failure(file.error());
  const auto rid = rid_of(file.value());
  // Only looks up: it never reads a file, and it answers null for a path that is not loaded.
  return rid ? json_reply(*rid) : json_reply(nullptr);
}

CommandReply StorePlugin::set(ArgReader& args) {
  const auto rid = args.number("rid");
  const auto key = args.text("key");
  // Any JSON value the page sent. set changes memory only, until save.
  auto value = args.value("value");
  const auto store = store_of(rid, args);
  if (!store) return failure(store.error());
  store.value()->entries[key] = std::move(value);
  return success(Nothing{});
}

CommandReply StorePlugin::get(ArgReader& args) {
  const auto rid = args.number("rid");
  const auto key = args.text("key");
  const auto store = store_of(rid, args);
  if (!store) return failure(store.error());
  const auto& entries = store.value()->entries;
  const auto found = entries.find(key);
  // The reply pairs the value with a found flag, so a stored null, [null, true], is told apart
  // from a missing key, [null, false].
  if (found == entries.end()) return json_reply(Json::array({nullptr, false}));
  return json_reply(Json::array({*found, true}));
}

CommandReply StorePlugin::has(ArgReader& args) {
  const auto rid = args.number("rid");
  const auto key = args.text("key");
  const auto store = store_of(rid, args);
  if (!store) return failure(store.error());
  return success(store.value()->entries.contains(key));
}

CommandReply StorePlugin::remove(ArgReader& args) {
  const auto rid = args.number("rid");
  const auto key = args.text("key");
  const auto store = store_of(rid, args);
  if (!store) return failure(store.error());
  return success(store.value()->entries.erase(key) > 0);
}

// A store has no defaults, so clearing and resetting both leave it empty.
CommandReply StorePlugin::clear(ArgReader& args) {
  const auto store = store_of(args.number("rid"), args);
  if (!store) return failure(store.error());
  store.value()->entries = Json::object();
  return success(Nothing{});
}

CommandReply StorePlugin::reload(ArgReader& args) {
  const auto store = store_of(args.number("rid"), args);
  if (!store) return failure(store.error());
  // A file gone from disk reloads as an empty store, while a read failure leaves the entries in
  // memory as they were.
  auto entries = read_store(store.value()->file);
  if (!entries) return failure(entries.error());
  store.value()->entries = std::move(entries).value();
  return success(Nothing{});
}

CommandReply StorePlugin::save(ArgReader& args) {
  const auto store = store_of(args.number("rid"), args);
  if (!store) return failure(store.error());
  const auto& file = store.value()->file;
  std::optional<files::PrivateFolder> sub;
  // Saving creates the top folder and any subfolders the name needs.
  const auto folder = folder_of(file, true, sub);
  if (!folder) return failure(folder.error());
  // Indented by two, with a replacement character for invalid UTF-8 instead of throwing.
  const auto text = store.value()->entries.dump(2, ' ', false, Json::error_handler_t::replace);
  const auto written = folder.value()->replace(file.filename().string(), text, nullptr, kStoreFileMode);
  if (!written) return failure(fmt::format("store file {} cannot be written: {}", file.string(), written.error().display()));
  return success(Nothing{});
}

CommandReply StorePlugin::keys(ArgReader& args) {
  const auto store = store_of(args.number("rid"), args);
  if (!store) return failure(store.error());
  Json keys = Json::array();
  // Keys come in insertion order, as ordered_json keeps them, and values and entries follow the
  // same order.
  for (const auto& [key, value] : store.value()->entries.items()) keys.push_back(key);
  return json_reply(keys);
}

CommandReply StorePlugin::values(ArgReader& args) {
  const auto store = store_of(args.number("rid"), args);
  if (!store) return failure(store.error());
  Json values = Json::array();
  for (const auto& value : store.value()->entries) values.push_back(value);
  return json_reply(values);
}

CommandReply StorePlugin::entries(ArgReader& args) {
  const auto store = store_of(args.number("rid"), args);
  if (!store) return failure(store.error());
  Json entries = Json::array();
  for (const auto& [key, value] : store.value()->entries.items()) entries.push_back(Json::array({key, value}));
  return json_reply(entries);
}

CommandReply StorePlugin::length(ArgReader& args) {
  const auto store = store_of(args.number("rid"), args);
  if (!store) return failure(store.error());
  return json_reply(store.value()->entries.size());
}

}  // namespace norvane::shell
