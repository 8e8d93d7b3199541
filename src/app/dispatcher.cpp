/*
 * Maps each command name the page sends to a handler built from a body function and a list of
 * argument specs. Each spec type selects a `read` overload that takes a typed value from the
 * ArgReader by key; bind_args reads them all and, unless the reader failed, wraps the body and its
 * values into a Job. Rows made with `now` run that Job at once and answer with a CommandReply,
 * while rows made with `later` return it unrun so dispatch_command hands it to answer_later on the
 * runtime's executor. reply_of turns whatever a body returns into the CommandReply sent back.
 */
#include "app/dispatcher.h"

#include <functional>
#include <tuple>
#include <unordered_map>
#include <variant>

#include "app/states.h"
#include "commands/export/export_files.h"
#include "commands/export/html_export.h"
#include "commands/export/print_export.h"
#include "commands/fs/binary_file.h"
#include "commands/fs/document_files.h"
#include "commands/fs/epub_commands.h"
#include "commands/fs/image_files.h"
#include "commands/fs/read_with_encoding.h"
#include "commands/fs/workspace/changes.h"
#include "commands/fs/workspace/drives.h"
#include "commands/fs/workspace/listing.h"
#include "commands/fs/workspace/user_folders.h"
#include "commands/search/replace_commands.h"
#include "commands/search/search_commands.h"
#include "commands/search/search_state.h"
#include "commands/webclip/clip_commands.h"
#include "lib/later_answer.h"
#include "lib/runtime.h"
#include "webclip/clip_notes.h"

namespace norvane {
namespace {

// How each argument is taken from the call: its key and its type.
struct Text { std::string_view key; };
// A text that names a file or folder (see `ArgReader::path`).
struct Path { std::string_view key; };
// A spec carries only its key; its type alone picks the `read` overload below, and with it the
// type of value the body receives.
struct OptionalPath { std::string_view key; };
struct OptionalText { std::string_view key; };
struct Bytes { std::string_view key; };
struct Search { std::string_view key; };
struct TextList { std::string_view key; };
struct OptionalTextMap { std::string_view key; };
// Not an argument: the registry of shared states, for the bodies that use one.
struct States {};

// Reads do not stop one another: bind_args checks args.failure() only after every read has run.
std::string read(ArgReader& args, const CommandCall&, Text arg) { return args.text(arg.key); }
std::string read(ArgReader& args, const CommandCall&, Path arg) { return args.path(arg.key); }
std::optional<std::string> read(ArgReader& args, const CommandCall&, OptionalPath arg) { return args.optional_path(arg.key); }
std::optional<std::string> read(ArgReader& args, const CommandCall&, OptionalText arg) { return args.optional_text(arg.key); }
std::vector<uint8_t> read(ArgReader& args, const CommandCall&, Bytes arg) { return args.bytes(arg.key); }
std::vector<std::string> read(ArgReader& args, const CommandCall&, TextList arg) { return args.text_list(arg.key); }
std::optional<TextMap> read(ArgReader& args, const CommandCall&, OptionalTextMap arg) { return args.optional_text_map(arg.key); }
// The registry comes from the call, not the payload; reference_wrapper keeps a reference in the
// argument tuple, which binds to a body's StateRegistry& parameter.
std::reference_wrapper<StateRegistry> read(ArgReader&, const CommandCall& call, States) { return call.states; }
search::SearchQuery read(ArgReader& args, const CommandCall&, Search arg) {
  const auto raw = args.raw(arg.key);
  // A missing key gives an empty default query, with nothing rejected here.
  if (!raw) return {};
  auto query = search::decode_search_query(*raw);
  if (!query) {
    // Rejected under its key, so the call answers this problem instead of running the body with
    // the default returned here.
    args.reject(arg.key, query.error());
    return {};
  }
  // The folder to search is a path like any other.
  const auto& root = query.value().root_path;
  // A query without a root folder passes; a root with a problem is rejected, though the query is
  // still returned.
  if (const auto problem = root ? path_problem(*root) : std::nullopt) args.reject(arg.key, *problem);
  return std::move(query.value());
}

// Overloads are chosen by what the body returns: a Result goes through to_reply, any other value
// becomes a success, and a CommandReply passes unchanged.
template <typename T, typename E>
CommandReply reply_of(const Result<T, E>& result) { return to_reply(result); }
// A body returns a temporary, so a Result holding JsonText takes this overload and its text is
// moved, not copied.
template <typename E>
CommandReply reply_of(Result<JsonText, E>&& result) { return to_reply(std::move(result)); }
template <typename T>
CommandReply reply_of(const T& value) { return success(value); }
// Bodies that word their own answer.
CommandReply reply_of(const CommandReply& reply) { return reply; }

// A body that can take long, bound to its arguments: it runs on the async
// runtime and its reply reaches the page from the main loop.
using Job = std::function<CommandReply()>;
using Answer = std::variant<CommandReply, Job>;
using Handler = std::function<Answer(const CommandCall&)>;

// Reads the arguments in the order given (a missing or ill-typed one
// answers the reader's error and the body never runs) and binds them to
// the body.
template <auto body, typename... Args>
Answer bind_args(const CommandCall& call, const Args&... specs) {
  ArgReader args(call.name, call.payload);
  // A braced initializer evaluates its elements left to right, so the arguments are read in
  // exactly the order the row lists them.
  auto values = std::tuple{read(args, call, specs)...};
  if (args.failure()) return failure(*args.failure());
  // The values move into the Job; `mutable` lets the body take them as non-const references when
  // std::apply unpacks the tuple.
  return Job([values = std::move(values)]() mutable { return std::apply([](auto&... v) { return reply_of(body(v...)); }, values); });
}

// A row whose body runs at once on the main loop.
template <auto body, typename... Args>
Handler now(Args... specs) {
  // The specs are captured by value, so each handler in the static table keeps its own keys.
  return [=](const CommandCall& call) -> Answer {
    auto bound = bind_args<body>(call, specs...);
    // Running the Job here means a `now` row always answers with a CommandReply and never reaches
    // the runtime.
    if (auto* job = std::get_if<Job>(&bound)) return (*job)();
    return bound;
  };
}

// A row whose body runs on the async runtime.
template <auto body, typename... Args>
Handler later(Args... specs) {
  // The Job is returned unrun; dispatch_command runs it on the runtime.
  return [=](const CommandCall& call) -> Answer { return bind_args<body>(call, specs...); };
}

Result<std::string, files::FsError> save_image(const std::string& path, const std::vector<uint8_t>& data) {
  // The byte vector is viewed as characters without copying; the view lasts only for this call.
  return fs::save_image(path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

// The reader's default limits against hostile archives.
Result<JsonText, files::FsError> read_epub_chapters(const std::string& path) { return fs::read_epub_chapters(path); }

// Hands out waiting files oldest first, one per call, under the state's lock; nullopt once none
// are left.
std::optional<std::string> get_pending_open_file(StateRegistry& states) {
  auto& state = states.get<AppState>();
  std::lock_guard guard(state.lock);
  if (state.pending_open_files.empty()) return std::nullopt;
  auto first = std::move(state.pending_open_files.front());
  state.pending_open_files.pop_front();
  return first;
}

// Creates the prepared search only when none exists, so repeated calls keep the one already built;
// a poisoned lock answers a failure.
CommandReply ensure_search_index(StateRegistry& states) {
  auto guard = states.get<search::SearchState>().lock();
  if (guard.poisoned()) return failure(search::kPoisonedLock);
  if (!guard.value()) guard.value() = search::PreparedSearch{};
  return success(Nothing{});
}

const std::unordered_map<std::string_view, Handler>& commands() {
  // A function-local static is built once, on the first call, with thread-safe initialization; its
  // string_view keys point at string literals, which live for the whole program.
  static const std::unordered_map<std::string_view, Handler> table = {
      {"read_file_with_encoding", later<fs::read_file_with_encoding>(Path{"path"}, OptionalText{"encoding"})},
      {"read_file", later<fs::read_file>(Path{"path"})},
      {"write_file", later<fs::write_file>(Path{"path"}, Text{"content"}, OptionalText{"diskDigest"})},
      {"create_file", now<fs::create_file>(Path{"path"}, Text{"content"})},
      {"save_image", now<save_image>(Path{"path"}, Bytes{"data"})},
      {"get_drives", now<fs::get_drives>()},
      {"get_user_folders", now<fs::get_user_folders>()},
      {"list_directory", now<fs::list_directory>(Path{"path"})},
      {"list_directory_recursive", later<fs::list_directory_recursive>(Path{"path"})},
      {"list_directory_tree", later<fs::list_directory_tree>(Path{"path"})},
      {"create_directory", now<fs::create_directory>(Path{"path"})},
      {"rename_path", now<fs::rename_path>(Path{"oldPath"}, Path{"newPath"})},
      {"delete_file", now<fs::delete_file>(Path{"path"})},
      {"path_exists", now<fs::path_exists>(Path{"path"})},
      {"get_pending_open_file", now<get_pending_open_file>(States{})},
      {"ensure_search_index", now<ensure_search_index>(States{})},
      {"save_clip_as_file", now<webclip::save_clip_as_file>(Text{"title"}, Text{"markdown"}, Path{"targetDir"})},
      {"export_html", later<exporting::export_html>(Path{"filePath"})},
      {"export_print_html", later<exporting::export_print_html>(Path{"filePath"})},
      {"save_export", later<exporting::save_export>(Path{"path"}, Text{"content"})},
      {"open_file", now<exporting::open_file>(Path{"path"})},
      {"rebuild_index", later<search::rebuild_index>(Path{"rootPath"}, States{})},
      {"search_files", later<search::search_files>(Search{"search"}, States{})},
      {"plan_replace", later<search::plan_replace>(Search{"search"}, Text{"replacement"}, OptionalPath{"path"}, States{})},
      {"replace_in_files", later<search::replace_in_files>(Search{"search"}, Text{"replacement"}, OptionalPath{"path"}, States{})},
      {"replace_in_text", later<search::replace_in_editor_text>(Search{"search"}, Text{"replacement"}, Text{"text"})},
      {"read_file_binary", later<fs::read_file_binary>(Path{"path"})},
      {"read_epub_info", later<fs::read_epub_info>(Path{"path"})},
      {"read_epub_chapters", later<read_epub_chapters>(Path{"path"})},
      {"clip_url", later<webclip::clip_url>(Text{"url"}, OptionalTextMap{"headers"})},
      {"clip_urls", later<webclip::clip_urls>(TextList{"urls"}, OptionalTextMap{"headers"})},
  };
  return table;
}

}  // namespace

bool dispatch_command(const CommandCall& call, const Respond& respond) {
  const auto found = commands().find(call.name);
  // An unknown name answers nothing, leaving the reply to the caller, as the header states.
  if (found == commands().end()) return false;
  auto answer = found->second(call);
  // An immediate reply goes out here; otherwise the Job runs on the runtime's executor and
  // answer_later delivers its reply through `respond`.
  if (auto* reply = std::get_if<CommandReply>(&answer)) respond(std::move(*reply));
  else answer_later(runtime().get_executor(), std::move(std::get<Job>(answer)), respond);
  return true;
}

}  // namespace norvane
