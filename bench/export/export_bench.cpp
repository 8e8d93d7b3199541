// "export_html" of a 5 MB document against the cmark-gfm command line on
// the same file: both read the file, render it with the same extensions and
// write the HTML out (the command line to /dev/null, the export into its
// page). Each side runs as a process of its own, started the same way, and
// the best of several runs counts. Time is the child's processor time (user
// and system), which other work on a busy machine disturbs far less than
// the wall clock. Prints the ratio export / command line.
//
// usage: export_bench CMARK_GFM

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "commands/export/html_export.h"

extern char** environ;

namespace {

constexpr int kRuns = 7;
constexpr size_t kDocumentBytes = 5'000'000;

// A document of the constructs notes are made of: headings, prose with
// emphasis, links and images, lists and task lists, tables, code,
// quotes, footnotes and a little raw HTML.
std::string document() {
  std::mt19937 random(11);
  const char* words[] = {"note", "export", "文档", "page", "table", "café", "link", "image", "the", "and", "of", "markdown"};
  auto prose = [&](int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
      const char* word = words[random() % std::size(words)];
      switch (random() % 16) {
        case 0: out += "**" + std::string(word) + "** "; break;
        case 1: out += "*" + std::string(word) + "* "; break;
        case 2: out += "`" + std::string(word) + "` "; break;
        case 3: out += "[" + std::string(word) + "](https://example.com/" + word + "?q=1&r=^2) "; break;
        case 4: out += "![" + std::string(word) + "](<images/my " + word + ".png>) "; break;
        case 5: out += "~~" + std::string(word) + "~~ "; break;
        default: out += std::string(word) + " ";
      }
    }
    return out;
  };
  std::string out;
  int section = 0;
  while (out.size() < kDocumentBytes) {
    ++section;
    out += "## Section " + std::to_string(section) + "\n\n";
    out += prose(60) + "[^n" + std::to_string(section) + "]\n" + prose(40) + "\n\n";
    out += "- [x] " + prose(6) + "\n- [ ] " + prose(6) + "\n- " + prose(8) + "\n\n";
    out += "| a | b | c |\n|---|:-:|--:|\n";
    for (int row = 0; row < 4; ++row) out += "| " + prose(2) + "| " + prose(2) + "| " + prose(1) + "|\n";
    out += "\n```cpp\nint main() { return " + std::to_string(section) + "; }\n```\n\n";
    out += "> " + prose(20) + "\n\n<div class=\"box\">raw " + std::to_string(section) + "</div>\n\n";
    out += "[^n" + std::to_string(section) + "]: " + prose(10) + "\n\n";
  }
  return out;
}

// Runs the program to its end with standard output sent to /dev/null and
// answers the processor time it used.
double run_seconds(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  for (const auto& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t child;
  if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    std::perror(argv[0]);
    std::exit(1);
  }
  int status = 0;
  struct rusage usage {};
  wait4(child, &status, 0, &usage);
  const auto seconds_of = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
  const double seconds = seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", argv[0]);
    std::exit(1);
  }
  return seconds;
}

double best_seconds(const std::vector<std::string>& command) {
  double best = 1e9;
  for (int run = 0; run < kRuns; ++run) best = std::min(best, run_seconds(command));
  return best;
}

// The export side: one call of the command body, the page written out.
int export_once(const char* path) {
  auto page = norvane::exporting::export_html(path);
  if (!page) {
    std::fprintf(stderr, "%s\n", page.error().display().c_str());
    return 1;
  }
  std::fwrite(page.value().data(), 1, page.value().size(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--export") return export_once(argv[2]);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CMARK_GFM\n", argv[0]);
    return 2;
  }
  const auto folder = std::filesystem::temp_directory_path() / "norvane-export-bench";
  std::filesystem::create_directories(folder);
  const auto file = (folder / "document.md").string();
  std::ofstream(file, std::ios::binary) << document();
  const double megabytes = std::filesystem::file_size(file) / 1e6;

  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  const double ours = best_seconds({self, "--export", file});
  const double theirs = best_seconds({argv[1], "--unsafe", "--footnotes", "-e", "table", "-e", "strikethrough", "-e", "tasklist", file});
  std::printf("export_html %5.1f MB  export %7.1f ms  %s %7.1f ms  ratio %5.2f (target <= 1.10)\n", megabytes, ours * 1e3,
              std::filesystem::path(argv[1]).filename().c_str(), theirs * 1e3, ours / theirs);
  std::filesystem::remove_all(folder);
  return 0;
}
