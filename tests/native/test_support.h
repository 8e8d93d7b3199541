#pragma once
// Helpers shared by the native tests: temporary folders and command calls.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "app/dispatcher.h"
#include "app/startup.h"

namespace norvane::testing {

// A fresh folder under the system's temporary folder, removed afterwards.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "norvane-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Sets an environment variable for one test, or unsets it (nullopt), and
// puts back what it held before.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = ::getenv(name)) old_ = old;
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
  }
  ~ScopedVariable() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

inline void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The names of a folder's entries.
inline std::set<std::string> names_in(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// A command result's error as shown to the user, or "(success)".
std::string error_of(const auto& result) { return result ? "(success)" : result.error().display(); }

// Reads in large blocks: documents of many megabytes are read in tests.
inline std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes;
  char block[1 << 16];
  while (in.read(block, sizeof block) || in.gcount() > 0) bytes.append(block, static_cast<size_t>(in.gcount()));
  return bytes;
}

// Calls one command through the dispatcher the way the bridge does.
class Commands {
 public:
  Commands() { register_states(states_, std::nullopt); }
  explicit Commands(std::string pending) { register_states(states_, std::move(pending)); }

  struct Answer {
    bool handled;
    bool ok;
    std::string json;
    // The raw bytes of a binary answer.
    ByteBuffer bytes = nullptr;
  };

  Answer call(std::string_view name, std::string json_args) {
    auto payload = Payload::from_json(std::move(json_args));
    if (!payload) return {true, false, "payload: " + payload.error()};
    return call(name, payload.value());
  }

  // Waits for the reply of a command that runs on the async runtime.
  Answer call(std::string_view name, const Payload& payload) {
    auto reply = std::make_shared<std::promise<CommandReply>>();
    const bool handled = dispatch_command({name, payload, states_}, [reply](CommandReply answer) { reply->set_value(std::move(answer)); });
    if (!handled) return {false, false, ""};
    auto answer = reply->get_future().get();
    return {true, answer.ok, std::move(answer.json), std::move(answer.bytes)};
  }

  StateRegistry& states() { return states_; }

 private:
  StateRegistry states_;
};

}  // namespace norvane::testing
