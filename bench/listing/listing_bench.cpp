// The recursive listing through the whole dispatcher call (payload, body,
// reply) on a generated tree of 100,000 entries, against `find` walking and
// printing the same tree in the same run. Prints the best of several runs
// of each, their ratio and the reply's size.
//
//   listing_bench                   generate a tree, measure, remove it
//   listing_bench --make-tree DIR   only generate the tree in DIR (which must
//                                   not exist), for benchmarks of the whole
//                                   program that list the same tree

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>

#include <nlohmann/json.hpp>

#include "app/dispatcher.h"
#include "app/startup.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 5;
constexpr size_t kEntries = 100'000;
constexpr int kFanOut = 10;  // folders per folder, three levels deep

// 10 + 100 + 1,000 folders; the files fill the 1,000 deepest ones up to
// kEntries. One name in ten is Chinese, so the reply has escaping and
// multi-byte text to write.
size_t make_tree(const std::filesystem::path& root) {
  std::vector<std::filesystem::path> leaves;
  size_t entries = 0;
  for (int a = 0; a < kFanOut; ++a) {
    for (int b = 0; b < kFanOut; ++b) {
      for (int c = 0; c < kFanOut; ++c) {
        leaves.push_back(root / ("part-" + std::to_string(a)) / ("chapter-" + std::to_string(b)) / ("section-" + std::to_string(c)));
        std::filesystem::create_directories(leaves.back());
      }
    }
  }
  entries += kFanOut + kFanOut * kFanOut + leaves.size();
  for (size_t file = 0; entries < kEntries; ++file, ++entries) {
    const auto name = (file % 10 == 0 ? "笔记-" : "note-") + std::to_string(file) + ".md";
    std::ofstream(leaves[file % leaves.size()] / name) << "# " << name << "\n";
  }
  return entries;
}

double best_seconds(const std::function<size_t()>& run, size_t& answer) {
  answer = run();  // warms the file-system caches for both sides
  double best = 1e9;
  for (int i = 0; i < kRuns; ++i) {
    const auto start = Clock::now();
    answer = run();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

// The reply's size in bytes.
size_t dispatch_listing(norvane::StateRegistry& states, const std::string& root) {
  auto payload = norvane::Payload::from_json(nlohmann::json{{"path", root}}.dump()).value();
  // The walk runs on the async runtime; wait for its reply.
  std::promise<size_t> size;
  norvane::dispatch_command({"list_directory_recursive", payload, states}, [&](norvane::CommandReply reply) {
    if (!reply.ok) std::fprintf(stderr, "listing failed: %s\n", reply.json.c_str());
    size.set_value(reply.json.size());
  });
  return size.get_future().get();
}

// Runs `find root` and reads its whole output, as the program's reply is
// built whole in memory. Answers the number of lines (the root included).
size_t find_listing(const std::string& root) {
  int ends[2];
  if (::pipe(ends) != 0) return 0;
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(ends[1], STDOUT_FILENO);
    ::close(ends[0]);
    ::close(ends[1]);
    ::execlp("find", "find", root.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(ends[1]);
  size_t lines = 0;
  char buffer[1 << 16];
  for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;) lines += std::count(buffer, buffer + got, '\n');
  ::close(ends[0]);
  ::waitpid(child, nullptr, 0);
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--make-tree") == 0) {
    if (std::filesystem::exists(argv[2])) {
      std::fprintf(stderr, "%s exists already\n", argv[2]);
      return 1;
    }
    std::printf("%zu entries in %s\n", make_tree(argv[2]), argv[2]);
    return 0;
  }
  const auto root = std::filesystem::temp_directory_path() / "norvane-listing-bench";
  std::filesystem::remove_all(root);
  const size_t entries = make_tree(root);

  norvane::StateRegistry states;
  norvane::register_states(states, std::nullopt);
  size_t reply_bytes = 0;
  size_t find_lines = 0;
  const double ours = best_seconds([&] { return dispatch_listing(states, root.string()); }, reply_bytes);
  const double theirs = best_seconds([&] { return find_listing(root.string()); }, find_lines);
  std::printf("list_directory_recursive  %zu entries (find: %zu)  reply %zu bytes (%.1f MB)\n", entries, find_lines - 1,
              reply_bytes, reply_bytes / 1e6);
  std::printf("dispatcher %8.1f ms  find %8.1f ms  ratio %5.2fx (dispatcher time / find time)\n", ours * 1e3, theirs * 1e3,
              ours / theirs);
  std::filesystem::remove_all(root);
}
