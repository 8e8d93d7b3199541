// Start-up as the program itself runs it: the log lines on standard output
// and the exit status when the window cannot be shown (no display here).

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>

#include "test_support.h"

namespace norvane {
namespace {

// Exit code of the run, or -1 when the pipe could not be made or the process did not exit
// normally, together with everything it printed.
struct Outcome {
  int status;
  std::string output;
};

// Runs the built executable without any display, so start-up runs to the
// point where the window would open.
Outcome run_norvane(const std::string& log_filter, const std::vector<std::string>& args) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return {-1, ""};
  const pid_t child = ::fork();
  // In the child, both output streams go into one pipe. The display variables are cleared and GDK
  // is pinned to X11, which leaves the window nothing to connect to.
  if (child == 0) {
    ::dup2(pipe_ends[1], STDOUT_FILENO);
    ::dup2(pipe_ends[1], STDERR_FILENO);
    ::close(pipe_ends[0]);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("GDK_BACKEND", "x11", 1);
    ::setenv("NORVANE_LOG", log_filter.c_str(), 1);
    // The binary's own path is argv[0], so the logged argument list starts with it.
    std::vector<char*> argv{const_cast<char*>(NORVANE_BINARY)};
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(NORVANE_BINARY, argv.data());
    ::_exit(127);
  }
  ::close(pipe_ends[1]);
  std::string output;
  std::array<char, 4096> buffer;
  // read returns 0 only when no write end is left open: the parent closed its own copy above, and
  // the child's copy closes when it exits. Reading before waitpid also keeps a full pipe from
  // stalling the child.
  for (ssize_t got; (got = ::read(pipe_ends[0], buffer.data(), buffer.size())) > 0;) output.append(buffer.data(), got);
  ::close(pipe_ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // A process ended by a signal reports -1.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// Only note.md exists, and only the first argument becomes the pending file, so second.md is
// logged in the argument list but never warned about.
TEST(StartupProcess, LogsItsArgumentsAndFailsWith101WithoutADisplay) {
  testing::TempDir dir;
  testing::write_bytes(dir / "note.md", "x");
  const auto outcome = run_norvane("info", {dir / "note.md", dir / "second.md"});
  EXPECT_EQ(outcome.status, 101);
  // The literal pieces join at compile time and the result is then joined with std::string values,
  // because TempDir's operator/ returns std::string.
  EXPECT_NE(outcome.output.find(" INFO norvane_lib: 启动参数: [\"" NORVANE_BINARY "\", \"" + (dir / "note.md") + "\", \"" +
                                (dir / "second.md") + "\"]\n"),
            std::string::npos)
      << outcome.output;
  EXPECT_NE(outcome.output.find(" INFO norvane_lib: 待打开文件: " + (dir / "note.md") + "\n"), std::string::npos) << outcome.output;
  // The text printed when running the application fails.
  EXPECT_NE(outcome.output.find("error while running the application"), std::string::npos) << outcome.output;
}

TEST(StartupProcess, FollowsTheLogFilter) {
  testing::TempDir dir;
  struct Case {
    std::string filter;
    bool info_shown;
    bool warning_shown;
  };
  // An unknown filter falls back to info, so both lines appear; "warn" hides only the info line
  // and "off" hides both.
  const Case cases[] = {{"info", true, true}, {"not-a-level", true, true}, {"warn", false, true}, {"off", false, false}};
  for (const auto& c : cases) {
    // missing.md is never created, so each run should warn about it.
    const auto output = run_norvane(c.filter, {dir / "missing.md"}).output;
    EXPECT_EQ(output.find("启动参数: ") != std::string::npos, c.info_shown) << c.filter << "\n" << output;
    EXPECT_EQ(output.find(" WARN norvane_lib: 文件不存在: " + (dir / "missing.md")) != std::string::npos, c.warning_shown)
        << c.filter << "\n" << output;
  }
}

}  // namespace
}  // namespace norvane
