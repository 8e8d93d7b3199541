// "export_html" against the cmark-gfm command line on the same file: both
// read the file, render it with the same extensions and write the HTML out
// (the command line as it is, the export into its page). Each side runs as
// a process of its own, started the same way, and the best of several runs
// counts. Time is the child's processor time (user and system), which other
// work on a busy machine disturbs far less than the wall clock; memory is
// the child's peak resident size. Two documents: a 5 MB one of everyday
// constructs, and the worst case the export still renders, all "&" (every
// one a node of its own) just under the export's memory limit, whose page
// must hold exactly the command line's HTML. Prints the ratios export /
// command line.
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
#include "markdown/markdown_html.h"
#include "markdown/render_estimate.h"

extern char** environ;

namespace {

constexpr int kRuns = 7;
constexpr int kWorstCaseRuns = 3;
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

// The worst case: as many "&" as the estimate lets through.
std::string worst_case_document() {
  using namespace norvane::markdown;
  const size_t count = (kRenderMemoryLimit - kFixedCost - kLineCost) / (kByteCost + kMarkCost);
  return std::string(count, '&');
}

struct RunCost {
  double seconds;
  double megabytes;  // peak resident size
};

// Runs the program to its end with standard output sent to `output` and
// answers the processor time and memory it used.
RunCost run_once(const std::vector<std::string>& command, const std::string& output) {
  std::vector<char*> argv;
  for (const auto& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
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
  return {seconds, static_cast<double>(usage.ru_maxrss) / 1024};
}

RunCost best_of(int runs, const std::vector<std::string>& command, const std::string& output) {
  RunCost best{1e9, 1e9};
  for (int run = 0; run < runs; ++run) {
    const auto cost = run_once(command, output);
    best = {std::min(best.seconds, cost.seconds), std::min(best.megabytes, cost.megabytes)};
  }
  return best;
}

std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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


// Both sides on one document: their costs, and their outputs in `folder`.
void compare(const char* label, const std::string& text, int runs, const std::filesystem::path& folder, const char* reference,
             bool same_html) {
  const auto file = (folder / "document.md").string();
  std::ofstream(file, std::ios::binary) << text;
  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  const auto ours = best_of(runs, {self, "--export", file}, (folder / "export.html").string());
  const auto theirs = best_of(runs, {reference, "--unsafe", "--footnotes", "-e", "table", "-e", "strikethrough", "-e", "tasklist", file},
                              (folder / "reference.html").string());
  std::printf("export_html %-14s %5.1f MB  export %7.1f ms %6.1f MB  %s %7.1f ms %6.1f MB  time ratio %5.2f  memory ratio %5.2f\n",
              label, text.size() / 1e6, ours.seconds * 1e3, ours.megabytes, std::filesystem::path(reference).filename().c_str(),
              theirs.seconds * 1e3, theirs.megabytes, ours.seconds / theirs.seconds, ours.megabytes / theirs.megabytes);
  if (!same_html) return;
  const auto page = read_all(folder / "export.html");
  const auto html = read_all(folder / "reference.html");
  if (page != norvane::exporting::export_page(html)) {
    std::fprintf(stderr, "the export's page does not hold the command line's HTML for %s\n", label);
    std::exit(1);
  }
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
  compare("everyday", document(), kRuns, folder, argv[1], false);
  std::printf("  (time target <= 1.10)\n");
  compare("all \"&\"", worst_case_document(), kWorstCaseRuns, folder, argv[1], true);
  std::filesystem::remove_all(folder);
  return 0;
}
