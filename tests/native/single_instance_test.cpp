#include "shell/core/single_instance.h"

#include <fcntl.h>
#include <grp.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <optional>

#include "shell/core/later_starts.h"
#include "test_support.h"
#include "unprivileged.h"

namespace norvane::shell {
namespace {

using namespace std::chrono_literals;
using norvane::testing::TempDir;
using norvane::testing::write_bytes;

// A main loop of the test's own, standing for the window's: it ticks every
// few milliseconds, and counts the ticks, for as long as it is run.
class Loop {
 public:
  Loop() : context_(g_main_context_new()) {
    g_main_context_push_thread_default(context_);
    ticker_ = g_timeout_source_new(5);
    g_source_set_callback(
        ticker_,
        [](gpointer ticks) -> gboolean {
          ++*static_cast<int*>(ticks);
          return G_SOURCE_CONTINUE;
        },
        &ticks_, nullptr);
    g_source_attach(ticker_, context_);
  }
  ~Loop() {
    g_source_destroy(ticker_);
    g_source_unref(ticker_);
    g_main_context_pop_thread_default(context_);
    g_main_context_unref(context_);
  }

  // Runs the loop until `done` holds; false when it did not within 20 s.
  bool run_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      g_main_context_iteration(context_, TRUE);
    }
    return true;
  }
  // Runs the loop for `time`.
  void run_for(std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    run_until([&] { return std::chrono::steady_clock::now() > end; });
  }

  int ticks() const { return ticks_; }

 private:
  GMainContext* context_;
  GSource* ticker_;
  int ticks_ = 0;
};

template <typename T>
bool ready(const std::future<T>& future) {
  return future.wait_for(0s) == std::future_status::ready;
}

InstanceClaim& claim_of(InstanceOutcome& outcome) {
  EXPECT_TRUE(std::holds_alternative<InstanceClaim>(outcome));
  return std::get<InstanceClaim>(outcome);
}

std::future<InstanceOutcome> start_later(const std::filesystem::path& folder, std::string message,
                                         std::chrono::milliseconds wait = kHandOverWait) {
  return std::async(std::launch::async, [folder, message, wait] { return claim_or_hand_over(folder, message, wait); });
}

// A start that connects to the claim's socket, sends part of a message and
// then neither finishes it nor closes.
int silent_start(const std::filesystem::path& folder) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, (folder / "instance.socket").c_str());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) ADD_FAILURE() << std::strerror(errno);
  ::send(fd, "/home/me/a pa", 13, MSG_NOSIGNAL);
  return fd;
}

// True once the holder has closed the connection without an answer.
bool closed_unanswered(int fd) {
  char byte;
  return ::recv(fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK) == 0;
}

// A socket address as the tests build it: a file, or an abstract name.
struct Address {
  sockaddr_un address{};
  socklen_t size = 0;
  const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&address); }
};

Address file_socket(const std::filesystem::path& file) {
  Address at;
  at.address.sun_family = AF_UNIX;
  std::strcpy(at.address.sun_path, file.c_str());
  at.size = sizeof at.address;
  return at;
}

Address abstract_socket(const std::string& name) {
  Address at;
  at.address.sun_family = AF_UNIX;
  std::memcpy(at.address.sun_path + 1, name.data(), name.size());
  at.size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  return at;
}

// A socket listening at `at`, made to listen by user nobody (by this user
// without root) in a child process, which hands it over and ends. The
// listener's credentials are those of whoever made it listen.
int listener_of_another_user(const Address& at) {
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    const bool dropped = ::geteuid() != 0 || (::setgroups(0, nullptr) == 0 && ::setgid(testing::kNobody) == 0 && ::setuid(testing::kNobody) == 0);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (!dropped || ::bind(fd, at.get(), at.size) != 0 || ::listen(fd, 16) != 0) ::_exit(1);
    char control[CMSG_SPACE(sizeof(int))] = {};
    char byte = 'l';
    iovec part{&byte, 1};
    msghdr handed{};
    handed.msg_iov = &part;
    handed.msg_iovlen = 1;
    handed.msg_control = control;
    handed.msg_controllen = sizeof control;
    cmsghdr* rights = CMSG_FIRSTHDR(&handed);
    rights->cmsg_level = SOL_SOCKET;
    rights->cmsg_type = SCM_RIGHTS;
    rights->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(rights), &fd, sizeof fd);
    ::_exit(::sendmsg(pair[1], &handed, 0) == 1 ? 0 : 1);
  }
  ::close(pair[1]);
  char control[CMSG_SPACE(sizeof(int))] = {};
  char byte = 0;
  iovec part{&byte, 1};
  msghdr received{};
  received.msg_iov = &part;
  received.msg_iovlen = 1;
  received.msg_control = control;
  received.msg_controllen = sizeof control;
  int fd = -1;
  if (::recvmsg(pair[0], &received, MSG_CMSG_CLOEXEC) == 1 && CMSG_FIRSTHDR(&received)) {
    std::memcpy(&fd, CMSG_DATA(CMSG_FIRSTHDR(&received)), sizeof fd);
  }
  ::close(pair[0]);
  ::waitpid(child, nullptr, 0);
  return fd;
}

// What connected to a listener so far: how many, and every byte they sent.
struct Heard {
  int connections = 0;
  std::string bytes;
};

Heard heard_by(int listener) {
  Heard heard;
  ::fcntl(listener, F_SETFL, ::fcntl(listener, F_GETFL) | O_NONBLOCK);
  for (int connection; (connection = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK)) >= 0;) {
    ++heard.connections;
    char buffer[4096];
    for (ssize_t got; (got = ::recv(connection, buffer, sizeof buffer, 0)) > 0;) heard.bytes.append(buffer, static_cast<size_t>(got));
    ::close(connection);
  }
  return heard;
}

// Holds the folder's lock as a running program would, on its own open file.
int hold_lock(const std::filesystem::path& folder) {
  const int fd = ::open((folder / "instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  return fd;
}

// A data folder whose path is too long for a socket file's name.
std::filesystem::path long_folder(const TempDir& home) { return home.path() / std::string(150, 'd') / "norvane"; }

std::string secret_of(const std::filesystem::path& folder) { return testing::read_bytes((folder / kSecretFile).string()); }

// The name the claim listens on, as bound.
std::string bound_name(const InstanceClaim& claim) {
  sockaddr_un address{};
  socklen_t size = sizeof address;
  ::getsockname(claim.listen_fd(), reinterpret_cast<sockaddr*>(&address), &size);
  return std::string(address.sun_path, size - offsetof(sockaddr_un, sun_path));
}

const std::string& reason_of(const InstanceOutcome& outcome) {
  static const std::string none = "(no reason)";
  const auto* claim = std::get_if<InstanceClaim>(&outcome);
  return claim && claim->unusable() ? claim->unusable()->reason : none;
}

struct Taken {
  std::vector<std::string> messages;
  bool answer = true;
  LaterStarts::Take take() {
    return [this](const std::string& message) {
      messages.push_back(message);
      return answer;
    };
  }
};

// The running program answers only once it has taken the message, and a
// start says so only then; a file it refused is no hand-over.
TEST(SingleInstance, ALaterStartHearsWhetherItsMessageWasTaken) {
  for (const bool answer : {true, false}) {
    TempDir home;
    Loop loop;
    const auto folder = home.path() / "data" / "norvane";
    auto first = claim_or_hand_over(folder, "");
    Taken taken{{}, answer};
    LaterStarts starts(claim_of(first), taken.take());
    const std::string message("/docs\0second file.md", 21);
    auto later = start_later(folder, message);
    ASSERT_TRUE(loop.run_until([&] { return ready(later); }));
    const auto outcome = later.get();
    ASSERT_TRUE(std::holds_alternative<HandedOver>(outcome));
    EXPECT_EQ(std::get<HandedOver>(outcome).taken, answer);
    EXPECT_EQ(taken.messages, std::vector<std::string>{message});
  }
}

TEST(SingleInstance, TheFolderIsFreeAgainOnceTheFirstEnds) {
  TempDir home;
  {
    auto first = claim_or_hand_over(home.path(), "");
    ASSERT_TRUE(std::holds_alternative<InstanceClaim>(first));
  }
  // The socket file the first left behind does not stand in the way.
  ASSERT_TRUE(std::filesystem::exists(home.path() / "instance.socket"));
  auto again = claim_or_hand_over(home.path(), "");
  EXPECT_GE(claim_of(again).listen_fd(), 0);
}

// A window that has begun to close takes no start: the start waits, and
// either reaches the window it kept or claims the folder once it is gone.
TEST(SingleInstance, AStartWhileTheWindowClosesWaitsForItsOutcome) {
  TempDir home;
  Loop loop;
  std::optional<InstanceOutcome> first = claim_or_hand_over(home.path(), "");
  Taken taken;
  auto starts = std::make_unique<LaterStarts>(claim_of(*first), taken.take());
  starts->pause();
  auto kept = start_later(home.path(), "kept");
  loop.run_for(300ms);
  EXPECT_FALSE(ready(kept));
  starts->resume();
  ASSERT_TRUE(loop.run_until([&] { return ready(kept); }));
  EXPECT_TRUE(std::holds_alternative<HandedOver>(kept.get()));
  EXPECT_EQ(taken.messages, std::vector<std::string>{"kept"});

  starts->pause();
  auto after_close = start_later(home.path(), "after close");
  loop.run_for(300ms);
  starts.reset();
  first.reset();
  ASSERT_TRUE(loop.run_until([&] { return ready(after_close); }));
  auto outcome = after_close.get();
  EXPECT_GE(claim_of(outcome).listen_fd(), 0);
  EXPECT_EQ(taken.messages, std::vector<std::string>{"kept"});
}

// A program holding a fresh folder, heard on a loop of the test's own, and
// starts that connect to it and stay silent.
class SilentStarts : public ::testing::Test {
 protected:
  ~SilentStarts() override {
    for (const int fd : silent_) ::close(fd);
  }
  InstanceClaim& claim() { return claim_of(first_); }
  std::vector<int> connect_silent(int count) {
    std::vector<int> added;
    for (int i = 0; i < count; ++i) added.push_back(silent_start(home_.path()));
    silent_.insert(silent_.end(), added.begin(), added.end());
    return added;
  }

  TempDir home_;
  Loop loop_;
  InstanceOutcome first_ = claim_or_hand_over(home_.path(), "");
  Taken taken_;
  std::vector<int> silent_;
};

// Starts that stay silent are read as their bytes come, so the loop keeps
// running and a start that sends its message is answered while they wait.
TEST_F(SilentStarts, NeitherStallTheLoopNorHoldUpOthers) {
  LaterStarts starts(claim(), taken_.take(), {std::chrono::hours(1), 200});
  connect_silent(100);
  const int ticks_before = loop_.ticks();
  auto later = start_later(home_.path(), "/docs/real.md");
  // The loop keeps ticking beside them: a loop held up by a silent start
  // would neither tick nor answer within the run's limit.
  ASSERT_TRUE(loop_.run_until([&] { return ready(later) && loop_.ticks() > ticks_before; }));
  EXPECT_TRUE(std::holds_alternative<HandedOver>(later.get()));
  EXPECT_EQ(taken_.messages, std::vector<std::string>{"/docs/real.md"});
  EXPECT_EQ(starts.waiting(), 100u);
}

TEST_F(SilentStarts, AreCutOffAndThoseBeyondTheCapClosedAtOnce) {
  {
    LaterStarts capped(claim(), taken_.take(), {std::chrono::hours(1), 4});
    const auto starts = connect_silent(6);
    ASSERT_TRUE(loop_.run_until([&] { return closed_unanswered(starts[4]) && closed_unanswered(starts[5]); }));
    EXPECT_EQ(capped.waiting(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(closed_unanswered(starts[i])) << i;
  }
  LaterStarts timed(claim(), taken_.take(), {50ms, 200});
  const auto starts = connect_silent(3);
  ASSERT_TRUE(loop_.run_until([&] { return std::all_of(starts.begin(), starts.end(), closed_unanswered); }));
  EXPECT_EQ(timed.waiting(), 0u);
  EXPECT_TRUE(taken_.messages.empty());
}

// A link put at the lock's name would have the start create, or lock, a
// file elsewhere: it is not followed, and the program runs without the lock.
TEST(SingleInstance, TheLockIsNeverOpenedThroughALink) {
  TempDir home;
  write_bytes(home / "existing", "kept");
  for (const char* target : {"missing", "existing"}) {
    const auto folder = home.path() / ("data-" + std::string(target));
    std::filesystem::create_directories(folder);
    std::filesystem::create_symlink(home.path() / target, folder / "instance.lock");
    auto outcome = claim_or_hand_over(folder, "");
    const auto& claim = claim_of(outcome);
    ASSERT_TRUE(claim.unusable()) << target;
    EXPECT_EQ(claim.unusable()->kind, UnusablePlace::Kind::kLock);
    EXPECT_EQ(claim.unusable()->path, (folder / "instance.lock").string());
    EXPECT_EQ(claim.unusable()->reason, "it is a symbolic link");
    EXPECT_EQ(claim.listen_fd(), -1);
  }
  EXPECT_FALSE(std::filesystem::exists(home / "missing"));
  EXPECT_EQ(testing::read_bytes(home / "existing"), "kept");
  const int existing = ::open((home / "existing").c_str(), O_RDONLY);
  EXPECT_EQ(::flock(existing, LOCK_EX | LOCK_NB), 0) << "the link's target was locked";
  ::close(existing);
}

// Something other than a socket at the socket's name is never removed: the
// program runs and says why later starts cannot reach it, and so does a
// later start.
TEST(SingleInstance, ASocketNameHeldByAnotherEntryIsSaidToBeNoSocket) {
  TempDir home;
  const std::function<void(const std::filesystem::path&)> entries[] = {
      [](const std::filesystem::path& at) { std::filesystem::create_directory(at); },
      [](const std::filesystem::path& at) { write_bytes(at.string(), "kept"); },
  };
  for (const auto& make_entry : entries) {
    TempDir folder;
    const auto socket = folder.path() / "instance.socket";
    make_entry(socket);
    auto first = claim_or_hand_over(folder.path(), "");
    const auto& claim = claim_of(first);
    ASSERT_TRUE(claim.unusable());
    EXPECT_EQ(claim.unusable()->kind, UnusablePlace::Kind::kSocket);
    EXPECT_EQ(claim.unusable()->path, socket.string());
    EXPECT_EQ(claim.unusable()->reason, "it is not a socket");
    EXPECT_EQ(claim.listen_fd(), -1);

    const auto later = claim_or_hand_over(folder.path(), "/docs/a.md");
    ASSERT_TRUE(std::holds_alternative<std::string>(later));
    EXPECT_NE(std::get<std::string>(later).find(socket.string() + " is not a socket"), std::string::npos) << std::get<std::string>(later);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(socket)));
  }
}

// A data folder that cannot be made leaves the program running alone, with
// the reason to show.
TEST(SingleInstance, ADataFolderThatCannotBeMadeIsSaidAndTheProgramRunsAlone) {
  TempDir home;
  ASSERT_EQ(::chmod(home.path().c_str(), 0755), 0);
  write_bytes(home / "file", "x");
  auto in_the_way = claim_or_hand_over(home.path() / "file", "");
  const auto& claim = claim_of(in_the_way);
  ASSERT_TRUE(claim.unusable());
  EXPECT_EQ(claim.unusable()->kind, UnusablePlace::Kind::kDataFolder);
  EXPECT_EQ(claim.unusable()->path, home / "file");
  EXPECT_EQ(claim.unusable()->reason, "it is not a folder");
  EXPECT_EQ(claim.listen_fd(), -1);

  std::filesystem::create_directory(home / "read-only");
  ASSERT_EQ(::chmod((home / "read-only").c_str(), 0555), 0);
  const auto read_only = testing::as_unprivileged([&] {
    auto outcome = claim_or_hand_over(home.path() / "read-only" / "norvane", "");
    const auto* claimed = std::get_if<InstanceClaim>(&outcome);
    return claimed && claimed->unusable() ? claimed->unusable()->reason : std::string("(claimed)");
  });
  EXPECT_EQ(read_only, "Permission denied (os error 13)");
}

// A folder whose path is too long for a socket file's name still hears
// later starts, through a socket named after it.
TEST(SingleInstance, AFolderTooLongForASocketNameStillHearsLaterStarts) {
  TempDir home;
  Loop loop;
  const auto folder = home.path() / std::string(150, 'd') / "norvane";
  ASSERT_GT(folder.native().size(), sizeof(sockaddr_un::sun_path));
  auto first = claim_or_hand_over(folder, "");
  auto& claim = claim_of(first);
  EXPECT_FALSE(claim.unusable());
  Taken taken;
  LaterStarts starts(claim, taken.take());
  auto later = start_later(folder, "/docs/long.md");
  ASSERT_TRUE(loop.run_until([&] { return ready(later); }));
  EXPECT_TRUE(std::holds_alternative<HandedOver>(later.get()));
  EXPECT_EQ(taken.messages, std::vector<std::string>{"/docs/long.md"});
}

// Whoever listens where the holder should, a start sends its path only to a
// program of its own user: another user's listener, on the socket file or
// on the abstract name, learns nothing and holds the start only for its
// wait, after which the start runs on its own and says why.
TEST(SingleInstance, AListenerOfAnotherUserIsNeverSentAPath) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to listen as another user";
  const std::string secret = "0123456789abcdef0123456789abcdef";
  const struct {
    const char* where;
    bool long_path;
  } cases[] = {{"socket file", false}, {"abstract name", true}};
  for (const auto& [where, long_path] : cases) {
    TempDir home;
    ASSERT_EQ(::chmod(home.path().c_str(), 0755), 0);
    const auto folder = long_path ? long_folder(home) : home.path() / "norvane";
    std::filesystem::create_directories(folder);
    Address at;
    if (long_path) {
      testing::write_bytes((folder / kSecretFile).string(), secret);
      ASSERT_EQ(::chmod((folder / kSecretFile).c_str(), 0600), 0);
      at = abstract_socket("norvane-" + secret);
    } else {
      ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
      at = file_socket(folder / "instance.socket");
    }
    const int listener = listener_of_another_user(at);
    ASSERT_GE(listener, 0) << where;
    const int lock = hold_lock(folder);

    const auto outcome = claim_or_hand_over(folder, std::string("/home/me\0private.md", 19), 500ms);
    const Heard heard = heard_by(listener);
    EXPECT_GE(heard.connections, 1) << where << ": the start never reached the listener";
    EXPECT_EQ(heard.bytes, "") << where;
    const auto* alone = std::get_if<InstanceClaim>(&outcome);
    ASSERT_TRUE(alone && alone->unusable()) << where;
    EXPECT_EQ(alone->unusable()->kind, UnusablePlace::Kind::kLock);
    EXPECT_NE(reason_of(outcome).find("is held by another user"), std::string::npos) << where << ": " << reason_of(outcome);
    ::close(lock);
    ::close(listener);
  }
}

// The abstract name is new at every claim and kept only in a file of this
// user's that no one else may read: another user can neither guess it nor
// keep a later holder from listening by taking an earlier name.
TEST(SingleInstance, TheAbstractNameComesFromASecretOnlyThisUserReads) {
  TempDir home;
  ASSERT_EQ(::chmod(home.path().c_str(), 0755), 0);
  const auto folder = long_folder(home);
  std::string first_secret;
  {
    auto first = claim_or_hand_over(folder, "");
    ASSERT_FALSE(claim_of(first).unusable());
    first_secret = secret_of(folder);
    EXPECT_EQ(first_secret.size(), 32u);
    EXPECT_EQ(first_secret.find_first_not_of("0123456789abcdef"), std::string::npos) << first_secret;
    EXPECT_EQ(bound_name(claim_of(first)), std::string(1, '\0') + "norvane-" + first_secret);
    struct stat info;
    ASSERT_EQ(::lstat((folder / kSecretFile).c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_uid, ::geteuid());
  }
  const int squatter = listener_of_another_user(abstract_socket("norvane-" + first_secret));
  ASSERT_GE(squatter, 0);

  Loop loop;
  auto second = claim_or_hand_over(folder, "");
  auto& claim = claim_of(second);
  ASSERT_FALSE(claim.unusable()) << claim.unusable()->reason;
  EXPECT_NE(secret_of(folder), first_secret);
  Taken taken;
  LaterStarts starts(claim, taken.take());
  auto later = start_later(folder, "/docs/long.md");
  ASSERT_TRUE(loop.run_until([&] { return ready(later); }));
  EXPECT_TRUE(std::holds_alternative<HandedOver>(later.get()));
  EXPECT_EQ(taken.messages, std::vector<std::string>{"/docs/long.md"});
  EXPECT_EQ(heard_by(squatter).connections, 0);
  ::close(squatter);
}

// A start takes the name only from a regular file of its own user's that
// no one else may read or write; any other file names no holder.
TEST(SingleInstance, AStartTrustsOnlyASecretOfItsOwnUser) {
  const auto secret_file = [](const std::filesystem::path& folder) { return folder / kSecretFile; };
  const struct {
    const char* what;
    std::function<void(const std::filesystem::path& folder)> change;
    const char* problem;  // nullptr: the start reaches the holder
    bool needs_root = false;
  } cases[] = {
      {"as the holder wrote it", [](const std::filesystem::path&) {}, nullptr},
      {"a link to a copy",
       [&](const std::filesystem::path& folder) {
         std::filesystem::copy_file(secret_file(folder), folder / "copy");
         std::filesystem::remove(secret_file(folder));
         std::filesystem::create_symlink(folder / "copy", secret_file(folder));
       },
       "instance.secret cannot be read: it is a symbolic link"},
      {"readable by others", [&](const std::filesystem::path& folder) { ::chmod(secret_file(folder).c_str(), 0644); },
       "instance.secret may be read or written by other users"},
      {"another user's",
       [&](const std::filesystem::path& folder) { ASSERT_EQ(::chown(secret_file(folder).c_str(), testing::kNobody, testing::kNobody), 0); },
       "instance.secret belongs to another user", true},
      {"no secret", [&](const std::filesystem::path& folder) { testing::write_bytes(secret_file(folder).string(), "../../etc"); },
       "instance.secret holds no secret"},
  };
  for (const auto& [what, change, problem, needs_root] : cases) {
    if (needs_root && ::geteuid() != 0) continue;
    TempDir home;
    Loop loop;
    const auto folder = long_folder(home);
    auto first = claim_or_hand_over(folder, "");
    Taken taken;
    LaterStarts starts(claim_of(first), taken.take());
    change(folder);
    // A start that finds no holder gives up soon; one that does has all its wait.
    auto later = start_later(folder, "/docs/a.md", problem ? 500ms : kHandOverWait);
    ASSERT_TRUE(loop.run_until([&] { return ready(later); })) << what;
    const auto outcome = later.get();
    if (!problem) {
      EXPECT_TRUE(std::holds_alternative<HandedOver>(outcome)) << what << ": " << reason_of(outcome);
      continue;
    }
    EXPECT_TRUE(taken.messages.empty()) << what;
    EXPECT_NE(reason_of(outcome).find(std::string("(") + problem + ")"), std::string::npos) << what << ": " << reason_of(outcome);
  }
}

// A holder that does not take the file within the start's wait (here it is
// asking whether to close, and then stays) leaves the start to run on its
// own, saying why; the file that start opened itself is not taken again
// when the holder turns back to its queue.
TEST(SingleInstance, AStartTheHolderDoesNotAnswerRunsOnItsOwnAndSaysWhy) {
  TempDir home;
  Loop loop;
  auto first = claim_or_hand_over(home.path(), "");
  Taken taken;
  LaterStarts starts(claim_of(first), taken.take());
  starts.pause();
  auto gave_up = start_later(home.path(), "/docs/gave-up.md", 300ms);
  ASSERT_TRUE(loop.run_until([&] { return ready(gave_up); }));
  const auto outcome = gave_up.get();
  const auto* alone = std::get_if<InstanceClaim>(&outcome);
  ASSERT_TRUE(alone && alone->unusable());
  EXPECT_EQ(alone->unusable()->kind, UnusablePlace::Kind::kLock);
  EXPECT_EQ(alone->unusable()->path, (home.path() / "instance.lock").string());
  EXPECT_EQ(alone->unusable()->reason, "another Norvane holds it but did not take this start's file within 300 ms");
  EXPECT_EQ(alone->listen_fd(), -1);

  starts.resume();
  auto next = start_later(home.path(), "/docs/next.md");
  ASSERT_TRUE(loop.run_until([&] { return ready(next); }));
  EXPECT_TRUE(std::holds_alternative<HandedOver>(next.get()));
  EXPECT_EQ(taken.messages, std::vector<std::string>{"/docs/next.md"});
}

// While the window asks whether to close, its abstract name stays bound:
// no one can take it and have the starts made meanwhile wait on them.
TEST(SingleInstance, TheNameStaysTheHoldersWhileTheWindowCloses) {
  TempDir home;
  const auto folder = long_folder(home);
  auto first = claim_or_hand_over(folder, "");
  Taken taken;
  LaterStarts starts(claim_of(first), taken.take());
  starts.pause();
  const auto at = abstract_socket("norvane-" + secret_of(folder));
  const int other = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  EXPECT_NE(::bind(other, at.get(), at.size), 0);
  EXPECT_EQ(errno, EADDRINUSE);
  ::close(other);
}

}  // namespace
}  // namespace norvane::shell
