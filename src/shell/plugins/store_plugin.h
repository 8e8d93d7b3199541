#pragma once
// The key-value store plugin: JSON objects kept in files of the
// application's data folder, each loaded store known by a resource id.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "files/private_folder.h"
#include "shell/core/plugin.h"

namespace norvane::shell {

class StorePlugin : public Plugin {
 public:
  explicit StorePlugin(std::filesystem::path data_folder) : folder_(std::move(data_folder)) {}

  std::string_view name() const override { return "store"; }
  bool handle(std::string_view command, const Payload& payload, const Respond& respond) override;

  // Opens the data folder now, once, making it when missing: why it cannot
  // be used, if it cannot.
  std::optional<std::string> open_folder();
  const std::filesystem::path& folder() const { return folder_; }

  // A store file larger than this holds no settings of the page's: it is
  // refused by its size before a byte of it is read.
  static constexpr std::uintmax_t kFileLimit = std::uintmax_t{4} << 20;

 private:
  struct Store {
    std::filesystem::path file;
    // Keys stay in the order they were first set.
    nlohmann::ordered_json entries;
  };
  using Handler = CommandReply (StorePlugin::*)(ArgReader&);
  static const std::map<std::string_view, Handler>& handlers();

  CommandReply load(ArgReader& args);
  CommandReply get_store(ArgReader& args);
  CommandReply set(ArgReader& args);
  CommandReply get(ArgReader& args);
  CommandReply has(ArgReader& args);
  CommandReply remove(ArgReader& args);
  CommandReply clear(ArgReader& args);
  CommandReply reload(ArgReader& args);
  CommandReply save(ArgReader& args);
  CommandReply keys(ArgReader& args);
  CommandReply values(ArgReader& args);
  CommandReply entries(ArgReader& args);
  CommandReply length(ArgReader& args);

  // The store file that a path from the page names, inside the data folder.
  Result<std::filesystem::path, std::string> file_of(const std::string& path) const;
  // The folder that holds the store file `file`, each folder on the way
  // opened by the rules of the program's own folders (never through a link,
  // this user's, private) and made when `create`; null when it does not
  // exist and is not to be made. A subfolder is held in `sub`.
  Result<const files::PrivateFolder*, std::string> folder_of(const std::filesystem::path& file, bool create,
                                                             std::optional<files::PrivateFolder>& sub);
  Result<nlohmann::ordered_json, std::string> read_store(const std::filesystem::path& file);
  // The store with this id, once every argument has been read.
  Result<Store*, std::string> store_of(std::uint32_t rid, const ArgReader& args);
  std::optional<std::uint32_t> rid_of(const std::filesystem::path& file) const;

  std::filesystem::path folder_;
  std::optional<files::PrivateFolder> opened_;
  std::map<std::uint32_t, Store> stores_;
  std::uint32_t next_rid_ = 1;
};

}  // namespace norvane::shell
