#pragma once
// Helpers shared by the native tests: temporary folders and command calls.

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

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

// Looks again every 10 ms until `done` holds, for what another process or
// thread does in its own time; false when it still does not after a limit
// far beyond any run, even on a machine busy with other work.
template <typename Done>
bool eventually(Done done, std::chrono::seconds limit = std::chrono::seconds(60)) {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > give_up) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Runs `call` on a thread of its own. An answer that has not come within a
// limit far beyond any real run means that it blocked in opening one of the
// FIFOs named: they are then opened for writing, which releases a reader
// stuck there, so that the thread ends and the test can report the block.
template <typename Call>
auto unless_blocked(Call call, const std::vector<std::filesystem::path>& fifos) -> std::optional<decltype(call())> {
  auto answer = std::async(std::launch::async, std::move(call));
  if (answer.wait_for(std::chrono::seconds(30)) == std::future_status::ready) return answer.get();
  while (answer.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
    for (const auto& fifo : fifos) {
      const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (writer >= 0) ::close(writer);
    }
  }
  answer.get();
  return std::nullopt;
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

// Another program swapping a folder, by rename, for a link to another
// folder and back, as fast as it can, until the object goes.
class FolderSwapper {
 public:
  // `folder` is swapped through the free names `parked` and `link` beside it.
  FolderSwapper(std::string folder, std::string other, std::string parked, std::string link)
      : thread_([this, folder = std::move(folder), other = std::move(other), parked = std::move(parked), link = std::move(link)] {
          while (!stop_) {
            if (::rename(folder.c_str(), parked.c_str()) != 0) break;
            if (::symlink(other.c_str(), link.c_str()) != 0 || ::rename(link.c_str(), folder.c_str()) != 0) break;
            if (::unlink(folder.c_str()) != 0 || ::rename(parked.c_str(), folder.c_str()) != 0) break;
            ++swaps_;
          }
        }) {}
  ~FolderSwapper() { stop(); }
  FolderSwapper(const FolderSwapper&) = delete;
  FolderSwapper& operator=(const FolderSwapper&) = delete;

  // Stops swapping, the folder back in its place; answers how many swaps
  // were made.
  int stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return swaps_;
  }

 private:
  std::atomic<bool> stop_ = false;
  std::atomic<int> swaps_ = 0;
  std::thread thread_;
};

}  // namespace norvane::testing
