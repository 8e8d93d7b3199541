// "search_files" through the whole dispatcher call on a generated corpus of
// 10,000 Markdown and text files, against a command-line search tool doing
// the same work in the same run: ripgrep when it is installed
// (rg -F -i -c -a -E none --crlf --no-ignore --hidden --follow with the same
// globs), with its default threads and with -j1, else GNU grep with the
// equivalent options. Prints the best of several runs of each and their
// ratios per query, with the processor time per run of each side (all its
// threads; for the tool, the child processes), which a busy machine changes
// less than the wall-clock time, and compares every query's results as
// (path, count) sets; a difference fails the run. Run it under taskset to
// give both sides the same cores: each side sizes its threads by them.
//
// Full-scan queries match fewer files than search_files answers, so it reads
// every file as the tool does. Early-stop queries match thousands of files:
// search_files stops after the first 200 while the tool reads all, so they
// are printed apart, and their answer must be a subset of the tool's.
//
//   search_bench               generate the corpus, measure, remove it
//   search_bench --keep DIR    generate the corpus in DIR (reused if it
//                              exists) and keep it

#include <sched.h>
#include <sys/resource.h>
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
#include <map>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/dispatcher.h"
#include "app/startup.h"
#include "search/search_folder.h"

namespace {

namespace stdfs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr int kRuns = 5;
constexpr int kFiles = 10'000;

struct Query {
  const char* label;
  const char* text;
  bool full_scan;
};
const Query kQueries[] = {
    {"rare", "zephyrquill", true},
    {"case-folded", "καλημέρα", true},  // planted in capitals
    {"CJK rare", "墨水瓶", true},
    {"common", "lantern", false},
    {"CJK common", "笔记本", false},
};

// Words put into one file in `every`, a few files each.
struct Planted {
  const char* word;
  int every;
  int offset;
};
const Planted kPlanted[] = {{"zephyrquill", 1500, 11}, {"ΚΑΛΗΜΈΡΑ", 1200, 17}, {"墨水瓶", 1300, 29}};

const std::vector<std::string> kWords = {
    "alpha", "river", "stone", "paper", "garden", "window", "morning", "silver", "orbit", "canvas", "meadow", "harbor",
    "signal", "ember", "willow", "cobalt", "thunder", "quartz", "violet", "saddle", "the", "and", "of", "to", "in",
    "Lantern", "draft", "notes", "chapter", "## Heading", "- item", "**bold**", "`code`", "[link](x.md)"};
const std::vector<std::string> kCjk = {"学习", "笔记", "文档", "编辑器", "今天", "明天", "计划", "笔记本", "目录", "搜索"};

struct Corpus {
  std::vector<stdfs::path> files;
};

// One file of `size` bytes: lines of words, some Chinese, one line ending
// style per file, with the planted words given.
std::string make_text(std::mt19937& random, size_t size, bool crlf, bool chinese, const std::vector<std::string>& planted) {
  std::string text;
  std::uniform_int_distribution<size_t> word(0, kWords.size() - 1), cjk(0, kCjk.size() - 1), length(4, 14);
  const std::string end = crlf ? "\r\n" : "\n";
  while (text.size() < size) {
    const size_t words = length(random);
    for (size_t i = 0; i < words; ++i) {
      if (i > 0) text += ' ';
      text += chinese && random() % 3 == 0 ? kCjk[cjk(random)] : kWords[word(random)];
    }
    text += end;
  }
  for (const auto& word : planted) text.insert(text.size() / 2, " " + word + " ");
  return text;
}

void write_file(const stdfs::path& path, const std::string& text) {
  stdfs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// 10 top folders of 10 subfolders, some a level deeper; the skipped folders
// hold files with the queries that must not count.
void make_corpus(const stdfs::path& root) {
  std::mt19937 random(20261214);
  std::uniform_int_distribution<size_t> size(1'000, 50'000);
  const char* extensions[] = {"md", "md", "md", "txt", "markdown"};
  for (int i = 0; i < kFiles; ++i) {
    stdfs::path folder = root / ("part-" + std::to_string(i % 10)) / ("chapter-" + std::to_string(i / 10 % 10));
    if (i % 7 == 0) folder /= "drafts";
    const auto name = "note-" + std::to_string(i) + "." + extensions[i % 5];
    std::vector<std::string> planted;
    for (const auto& [word, every, offset] : kPlanted) {
      if (i % every == offset) planted.push_back(word);
    }
    write_file(folder / name, make_text(random, size(random), i % 4 == 0, i % 10 == 3, planted));
  }
  for (const char* skipped : {".git", "node_modules", "target", ".obsidian"}) {
    for (int i = 0; i < 50; ++i) {
      write_file(root / "part-0" / skipped / ("skipped-" + std::to_string(i) + ".md"), make_text(random, 2'000, false, true, {kPlanted[0].word}));
    }
  }
  // Files that are never searched, with the queries in them.
  for (int i = 0; i < 100; ++i) write_file(root / "part-1" / ("image-" + std::to_string(i) + ".png"), std::string(kPlanted[0].word) + "\n");
}

// The processor time this process and the children it waited for have
// used, in seconds: the work itself, whatever else loads the machine.
double cpu_seconds() {
  double total = 0;
  for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
    rusage usage{};
    ::getrusage(who, &usage);
    for (const timeval& time : {usage.ru_utime, usage.ru_stime}) total += static_cast<double>(time.tv_sec) + time.tv_usec / 1e6;
  }
  return total;
}

struct Timing {
  double best;  // the fastest run, wall-clock
  double cpu;   // processor time per run, over all threads
};

Timing measure(const std::function<void()>& run) {
  run();  // warms the file-system caches
  double best = 1e9;
  const double cpu_before = cpu_seconds();
  for (int i = 0; i < kRuns; ++i) {
    const auto start = Clock::now();
    run();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return {best, (cpu_seconds() - cpu_before) / kRuns};
}

using Scores = std::map<std::string, int>;

Scores dispatch_search(norvane::StateRegistry& states, const std::string& root, const std::string& query) {
  const auto args = nlohmann::json{{"search", {{"query", query}, {"root_path", root}}}}.dump();
  auto payload = norvane::Payload::from_json(args).value();
  std::promise<std::string> reply;
  norvane::dispatch_command({"search_files", payload, states}, [&](norvane::CommandReply answer) {
    if (!answer.ok) std::fprintf(stderr, "search failed: %s\n", answer.json.c_str());
    reply.set_value(answer.ok ? answer.json : "[]");
  });
  Scores scores;
  for (const auto& result : nlohmann::json::parse(reply.get_future().get())) {
    scores[result["path"].get<std::string>()] = static_cast<int>(result["score"].get<double>());
  }
  return scores;
}

// An early-stopped answer agrees when it is as long as answers get and each
// of its files has the count the reference found for it.
bool answered_within(const Scores& ours, const Scores& theirs) {
  if (ours.size() != norvane::search::kAnsweredLimit) return false;
  return std::ranges::all_of(ours, [&](const auto& found) {
    const auto their = theirs.find(found.first);
    return their != theirs.end() && their->second == found.second;
  });
}

bool on_path(const char* tool) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "";
  for (size_t start = 0; start <= folders.size();) {
    const size_t end = std::min(folders.find(':', start), folders.size());
    if (::access((folders.substr(start, end - start) + "/" + tool).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

std::string load_average() {
  std::ifstream file("/proc/loadavg");
  std::string one, five, fifteen;
  file >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

int usable_processors() {
  cpu_set_t set;
  return ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : -1;
}

// `threads` 0 leaves ripgrep its default.
std::vector<std::string> tool_command(bool ripgrep, unsigned threads, const std::string& root, const std::string& query) {
  if (ripgrep) {
    return {"rg", "-j" + std::to_string(threads), "-F", "-i", "-c", "-a", "-E", "none", "--crlf", "--no-ignore", "--hidden", "--follow",
            "-g", "*.md", "-g", "*.txt", "-g", "*.markdown", "-g", "!.git", "-g", "!node_modules", "-g", "!target",
            "-g", "!.obsidian", "--", query, root};
  }
  return {"grep", "-R", "-F", "-i", "-c", "-a", "--include=*.md", "--include=*.txt", "--include=*.markdown",
          "--exclude-dir=.git", "--exclude-dir=node_modules", "--exclude-dir=target", "--exclude-dir=.obsidian",
          "--", query, root};
}

// Runs the tool and reads its whole output: "path:count" per file.
Scores run_tool(const std::vector<std::string>& command) {
  int ends[2];
  if (::pipe(ends) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(ends[1], STDOUT_FILENO);
    ::close(ends[0]);
    ::close(ends[1]);
    std::vector<char*> argv;
    for (const auto& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(ends[1]);
  std::string output;
  char buffer[1 << 16];
  for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<size_t>(got));
  ::close(ends[0]);
  ::waitpid(child, nullptr, 0);
  Scores scores;
  for (size_t start = 0; start < output.size();) {
    const size_t end = output.find('\n', start);
    const std::string line = output.substr(start, end - start);
    const size_t colon = line.rfind(':');
    if (colon != std::string::npos && line.substr(colon + 1) != "0") scores[line.substr(0, colon)] = std::stoi(line.substr(colon + 1));
    start = end == std::string::npos ? output.size() : end + 1;
  }
  return scores;
}

}  // namespace

int main(int argc, char** argv) {
  const bool keep = argc == 3 && std::strcmp(argv[1], "--keep") == 0;
  const stdfs::path root = keep ? stdfs::path(argv[2]) : stdfs::temp_directory_path() / "norvane-search-bench";
  if (!keep) stdfs::remove_all(root);
  if (!stdfs::exists(root)) make_corpus(root);

  const bool ripgrep = on_path("rg");
  if (!ripgrep && !on_path("grep")) {
    std::fprintf(stderr, "neither rg nor grep is installed\n");
    return 1;
  }
  const char* tool = ripgrep ? "rg" : "grep";
  norvane::StateRegistry states;
  norvane::register_states(states, std::nullopt);
  std::promise<void> prepared;
  auto none = norvane::Payload::from_json("{}").value();
  norvane::dispatch_command({"ensure_search_index", none, states}, [&](norvane::CommandReply) { prepared.set_value(); });
  prepared.get_future().get();

  const unsigned default_threads = 0;
  std::vector<std::pair<std::string, unsigned>> references = {{tool, default_threads}};
  if (ripgrep) references.emplace_back("rg -j1", 1);
  std::printf("search_files on %d files, %d usable processors, load average %s (ratio = search_files time / reference time)\n",
              kFiles, usable_processors(), load_average().c_str());
  bool all_agree = true;
  for (const bool full_scan : {true, false}) {
    std::printf(full_scan ? "full scans (both sides read every file):\n"
                          : "early stop (search_files stops after 200 matching files, the reference reads all):\n");
    for (const auto& query : kQueries) {
      if (query.full_scan != full_scan) continue;
      Scores ours;
      const auto our_time = measure([&] { ours = dispatch_search(states, root.string(), query.text); });
      std::printf("  %-12s %-12s search_files %8.1f ms, cpu %7.1f ms (%zu results)\n", query.label, query.text, our_time.best * 1e3,
                  our_time.cpu * 1e3, ours.size());
      for (const auto& [name, threads] : references) {
        Scores theirs;
        const auto their_time = measure([&] { theirs = run_tool(tool_command(ripgrep, threads, root.string(), query.text)); });
        const bool agree = full_scan ? ours == theirs : answered_within(ours, theirs);
        all_agree = all_agree && agree;
        std::printf("  %-25s %-8s %8.1f ms, cpu %7.1f ms (%zu files)  ratio %5.2f, cpu %5.2f  results %s\n", "", name.c_str(),
                    their_time.best * 1e3, their_time.cpu * 1e3, theirs.size(), our_time.best / their_time.best,
                    our_time.cpu / their_time.cpu, agree ? "agree" : "DIFFER");
      }
    }
  }
  std::printf("load average at the end %s\n", load_average().c_str());
  if (!keep) stdfs::remove_all(root);
  return all_agree ? 0 : 1;
}
