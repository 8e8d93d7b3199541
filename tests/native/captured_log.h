#pragma once
// The log lines written while one of these lives. The endpoint and the
// runtime log from their own threads, so the text is read under the sink's
// lock: a line is seen whole or not at all.

#include <spdlog/sinks/base_sink.h>

#include <memory>
#include <mutex>
#include <string>

#include "lib/logging.h"

namespace norvane::testing {

class CapturedLog {
 public:
  CapturedLog() { logging::install(spdlog::level::info, sink_); }
  ~CapturedLog() { logging::install(spdlog::level::info); }
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;

  std::string text() const { return sink_->text(); }

 private:
  class Sink : public spdlog::sinks::base_sink<std::mutex> {
   public:
    std::string text() {
      const std::lock_guard lock(mutex_);
      return text_;
    }

   protected:
    void sink_it_(const spdlog::details::log_msg& message) override {
      spdlog::memory_buf_t line;
      formatter_->format(message, line);
      text_.append(line.data(), line.size());
    }
    void flush_() override {}

   private:
    std::string text_;
  };

  std::shared_ptr<Sink> sink_ = std::make_shared<Sink>();
};

}  // namespace norvane::testing
