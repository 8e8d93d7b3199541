#include "shell/core/single_instance.h"

#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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

std::future<InstanceOutcome> start_later(const std::filesystem::path& folder, std::string message) {
  return std::async(std::launch::async, [folder, message] { return claim_or_hand_over(folder, message); });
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
  ASSERT_TRUE(loop_.run_until([&] { return ready(later); }));
  EXPECT_TRUE(std::holds_alternative<HandedOver>(later.get()));
  EXPECT_EQ(taken_.messages, std::vector<std::string>{"/docs/real.md"});
  EXPECT_GT(loop_.ticks(), ticks_before);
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

}  // namespace
}  // namespace norvane::shell
