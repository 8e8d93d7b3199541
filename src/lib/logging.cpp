/*
 * Sets up spdlog loggers that all write through one shared sink, in a UTC line format and at one
 * level. `install` replaces the sink and level and drops every registered logger, so the next
 * `logger` call for a target builds a fresh one from the new settings. Otherwise `logger` returns
 * the registered logger of that name. Both functions take the same lock around the shared Output.
 */
#include "lib/logging.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <mutex>
#include <string>

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

namespace norvane::logging {
namespace {

// Upper-case level names, right-aligned to five characters: " INFO", "ERROR".
class LevelFlag : public spdlog::custom_flag_formatter {
 public:
  void format(const spdlog::details::log_msg& message, const std::tm&, spdlog::memory_buf_t& out) override {
    // The names are indexed in spdlog's level order, so critical also prints as ERROR.
    static constexpr std::array<std::string_view, 7> names = {"TRACE", "DEBUG", " INFO", " WARN", "ERROR", "ERROR", "  OFF"};
    const auto name = names[static_cast<size_t>(message.level)];
    out.append(name.data(), name.data() + name.size());
  }
  std::unique_ptr<custom_flag_formatter> clone() const override { return std::make_unique<LevelFlag>(); }
};

struct Output {
  std::mutex lock;
  spdlog::sink_ptr sink;
  spdlog::level::level_enum level = spdlog::level::info;
};

Output& output() {
  static Output instance;
  return instance;
}

std::unique_ptr<spdlog::formatter> line_format() {
  auto formatter = std::make_unique<spdlog::pattern_formatter>(spdlog::pattern_time_type::utc);
  // The '*' flag inserts LevelFlag's text, and %f gives microseconds.
  formatter->add_flag<LevelFlag>('*').set_pattern("%Y-%m-%dT%H:%M:%S.%fZ %* %n: %v");
  return formatter;
}

spdlog::sink_ptr standard_output() {
  auto sink = std::make_shared<spdlog::sinks::stdout_sink_mt>();
  sink->set_formatter(line_format());
  return sink;
}

}  // namespace

spdlog::level::level_enum level_from_filter(const char* filter) {
  if (!filter) return spdlog::level::info;
  std::string name(filter);
  // The name is lowercased so that any letter case matches; an unknown name falls through to info.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  static constexpr std::array<std::pair<std::string_view, spdlog::level::level_enum>, 6> levels = {{
      {"trace", spdlog::level::trace},
      {"debug", spdlog::level::debug},
      {"info", spdlog::level::info},
      {"warn", spdlog::level::warn},
      {"error", spdlog::level::err},
      {"off", spdlog::level::off},
  }};
  for (const auto& [text, level] : levels) {
    if (name == text) return level;
  }
  return spdlog::level::info;
}

void install(spdlog::level::level_enum level, spdlog::sink_ptr sink) {
  auto& out = output();
  std::lock_guard guard(out.lock);
  // A sink passed in gets the line format; the default sink already has it.
  if (sink) sink->set_formatter(line_format());
  out.sink = sink ? std::move(sink) : standard_output();
  out.level = level;
  // Dropping the registered loggers makes later `logger` calls build them again with the new sink
  // and level.
  spdlog::drop_all();
}

std::shared_ptr<spdlog::logger> logger(std::string_view target) {
  auto& out = output();
  std::lock_guard guard(out.lock);
  const std::string name(target);
  if (auto existing = spdlog::get(name)) return existing;
  // Logging before any install falls back to standard output at the info level.
  if (!out.sink) out.sink = standard_output();
  auto created = std::make_shared<spdlog::logger>(name, out.sink);
  created->set_level(out.level);
  // Flushing from trace upward flushes every message as it is written.
  created->flush_on(spdlog::level::trace);
  spdlog::register_logger(created);
  return created;
}

}  // namespace norvane::logging
