#pragma once
// The journal plugin: the page hands it each document's unsaved text shortly
// after it is typed, drops it once the text is saved or gone, and takes the
// texts back when it starts again, after a crash or at the next start.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <asio/io_context.hpp>
#include <asio/strand.hpp>

#include "shell/core/plugin.h"
#include "shell/plugins/journal_store.h"

namespace norvane::shell {

class JournalPlugin : public Plugin {
 public:
  explicit JournalPlugin(const std::filesystem::path& data_folder);

  std::string_view name() const override { return "journal"; }
  // Every command runs on the async runtime, one after another in the order
  // they came: a long text never holds the window, and a drop never
  // overtakes the keep before it.
  bool handle(std::string_view command, const Payload& payload, const Respond& respond) override;

  // The journal's folder, and why it cannot be used, if it cannot: the
  // texts typed are then lost with the program.
  const std::filesystem::path& folder() const { return folder_; }
  const std::optional<std::string>& folder_problem() const { return store_->folder_problem(); }

 private:
  std::filesystem::path folder_;
  std::shared_ptr<JournalStore> store_;
  asio::strand<asio::io_context::executor_type> queue_;
};

}  // namespace norvane::shell
