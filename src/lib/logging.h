#pragma once
// Process-wide logging: one line per event on standard output with a UTC
// timestamp, the level, the emitting module (its target) and the message.

#include <memory>
#include <optional>
#include <string_view>

#include <spdlog/logger.h>

namespace norvane::logging {

// The level named by the filter text (trace, debug, info, warn, error, off;
// any letter case), or info when the text is absent or names no level.
spdlog::level::level_enum level_from_filter(const char* filter);

// Installs the output and the level for every logger, present and future.
// Without a sink, events go to standard output.
void install(spdlog::level::level_enum level, spdlog::sink_ptr sink = nullptr);

// The logger of one target, such as "norvane_lib::commands::webclip".
std::shared_ptr<spdlog::logger> logger(std::string_view target);

}  // namespace norvane::logging
