/*
 * Turns each journal command into a job bound to its arguments and runs it on a strand of the
 * async runtime, against a store that the plugin shares with every queued job. Arguments are read
 * and checked on the calling thread, and a bad argument is answered at once without touching the
 * store. Otherwise answer_later sends the reply once the job has run.
 */
#include "shell/plugins/journal_plugin.h"

#include <functional>
#include <utility>

#include <nlohmann/json.hpp>

#include "lib/later_answer.h"
#include "lib/runtime.h"

namespace norvane::shell {
namespace {

using JournalJob = std::function<CommandReply(JournalStore&)>;

// Maps the store's result onto the reply: success carries no value, and failure carries the
// store's message.
CommandReply journal_reply(const Result<Nothing, std::string>& result) {
  return result ? success(Nothing{}) : failure(result.error());
}

// A missing or non-boolean flag is recorded as a rejection only if the reader holds no failure
// yet, so the first bad argument is the one reported. The false returned then goes unused, because
// handle answers with the failure.
bool read_untitled(ArgReader& args) {
  const auto value = args.value("untitled");
  if (value.is_boolean()) return value.get<bool>();
  if (!args.failure()) args.reject("untitled", invalid_type_detail(value.dump(), "a boolean"));
  return false;
}

CommandReply list_entries(JournalStore& store) {
  const auto contents = store.entries();
  if (!contents) return failure(contents.error());
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& entry : contents.value().entries) {
    // A missing digest becomes JSON null, so every entry the page gets has the field.
    const auto digest = entry.digest ? nlohmann::ordered_json(*entry.digest) : nlohmann::ordered_json(nullptr);
    list.push_back({{"key", entry.key}, {"untitled", entry.untitled}, {"text", entry.text}, {"digest", digest}});
  }
  return success(nlohmann::ordered_json{{"entries", std::move(list)}, {"left_over", contents.value().left_over}});
}

// The command's work with its arguments read, or nothing for a command the
// plugin does not have.
std::optional<JournalJob> job_of(std::string_view command, ArgReader& args) {
  if (command == "keep") {
    auto key = args.text("key");
    const bool untitled = read_untitled(args);
    auto text = args.text("text");
    JournalEntry entry{std::move(key), untitled, std::move(text), args.optional_text("digest")};
    return [entry = std::move(entry)](JournalStore& store) { return journal_reply(store.keep(entry)); };
  }
  if (command == "drop") {
    auto key = args.text("key");
    const bool untitled = read_untitled(args);
    return [key = std::move(key), untitled](JournalStore& store) { return journal_reply(store.drop(key, untitled)); };
  }
  if (command == "clear") return [](JournalStore& store) { return journal_reply(store.clear()); };
  if (command == "entries") return list_entries;
  return std::nullopt;
}

}  // namespace

JournalPlugin::JournalPlugin(const std::filesystem::path& data_folder)
    : folder_(data_folder / "recovery"), store_(std::make_shared<JournalStore>(folder_)), queue_(asio::make_strand(runtime())) {}

bool JournalPlugin::handle(std::string_view command, const Payload& payload, const Respond& respond) {
  ArgReader args(command, payload);
  auto job = job_of(command, args);
  if (!job) return false;
  if (args.failure()) {
    respond(failure(*args.failure()));
    return true;
  }
  // The job captures the shared pointer, so a job still queued keeps the store alive.
  answer_later(queue_, [store = store_, job = std::move(*job)] { return job(*store); }, respond);
  return true;
}

}  // namespace norvane::shell
