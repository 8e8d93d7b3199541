#pragma once
// Runs part of a test in a child process: as an unprivileged user, so that
// permission checks apply even where the tests run as root, as CI does, or
// under limits that must not bind the test itself.

#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace norvane::testing {

// The conventional "nobody" user and group.
constexpr uid_t kNobody = 65534;

// Runs `body` in a child process once `prepare` has succeeded there, and
// answers the text the body returned, or `refused` when `prepare` failed.
inline std::string in_child_process(const std::function<bool()>& prepare, const std::function<std::string()>& body,
                                    const std::string& refused) {
  int ends[2];
  if (::pipe(ends) != 0) return "(no pipe)";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ends[0]);
    const std::string answer = prepare() ? body() : refused;
    for (size_t sent = 0; sent < answer.size();) {
      const ssize_t written = ::write(ends[1], answer.data() + sent, answer.size() - sent);
      if (written <= 0) break;
      sent += static_cast<size_t>(written);
    }
    ::_exit(0);
  }
  ::close(ends[1]);
  std::string answer;
  char buffer[4096];
  for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<size_t>(got));
  ::close(ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return answer;
}

// A preparation for `in_child_process`: files may grow to `bytes` at most,
// and a write beyond fails with "File too large" rather than a signal, as a
// full disk fails a write part of the way.
inline std::function<bool()> file_size_limit(rlim_t bytes) {
  return [bytes] {
    const rlimit limit{bytes, bytes};
    return ::signal(SIGXFSZ, SIG_IGN) != SIG_ERR && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  };
}

// Runs `body` in a child process that has dropped to user and group 65534
// and answers the text the body returned; the folders it reads must be
// reachable by that user. Without root the body runs here, as the current
// (already unprivileged) user.
inline std::string as_unprivileged(const std::function<std::string()>& body) {
  if (::geteuid() != 0) return body();
  const auto drop = [] { return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0; };
  return in_child_process(drop, body, "(could not drop privileges)");
}

}  // namespace norvane::testing
