#include "shell/core/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>

#include "lib/os_error.h"

namespace norvane::shell {
namespace {

using Clock = std::chrono::steady_clock;

// How long a later start tries to reach the holder: the holder may be
// between taking the lock and listening, busy with a long command, or
// closing, when it stops listening until it has ended.
constexpr auto kHandOverWait = std::chrono::seconds(30);
constexpr auto kRetryPause = std::chrono::milliseconds(50);

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

std::string reason_of(int error_number) {
  if (error_number == ELOOP) return "it is a symbolic link";
  return os_error_text(error_number);
}

// FNV-1a: the abstract socket's name must be the same in every start on
// the folder, whatever the build.
uint64_t name_hash(const std::string& text) {
  uint64_t hash = 0xcbf29ce484222325;
  for (const unsigned char c : text) hash = (hash ^ c) * 0x100000001b3;
  return hash;
}

SocketAddress socket_address(const std::filesystem::path& folder) {
  SocketAddress socket;
  socket.address.sun_family = AF_UNIX;
  const auto file = folder / "instance.socket";
  const auto& text = file.native();
  if (text.size() < sizeof(socket.address.sun_path)) {
    std::memcpy(socket.address.sun_path, text.c_str(), text.size() + 1);
    socket.size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + text.size() + 1);
    socket.file = file;
    return socket;
  }
  // A name that starts with a NUL lives in no folder, so it has no length
  // limit of the folder's; the lock still decides who listens on it.
  char name[40];
  const int length = std::snprintf(name, sizeof name, "norvane-%016llx", static_cast<unsigned long long>(name_hash(folder.native())));
  std::memcpy(socket.address.sun_path + 1, name, static_cast<size_t>(length));
  socket.size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + static_cast<size_t>(length));
  return socket;
}

const sockaddr* as_sockaddr(const SocketAddress& socket) { return reinterpret_cast<const sockaddr*>(&socket.address); }

// True when something other than a socket stands at the socket's file
// (a folder, a file, a link): it is never the holder's, nor removed.
bool blocked_by_other_entry(const SocketAddress& socket) {
  struct stat info;
  return !socket.file.empty() && ::lstat(socket.file.c_str(), &info) == 0 && !S_ISSOCK(info.st_mode);
}

enum class Reply { kTaken, kRefused, kNone };

// Connects to the holder and sends `message`; the holder answers once it
// has taken or refused it. No answer by `deadline`, or a holder of another
// user, is no reply: the start tries again.
Reply send_to_holder(const SocketAddress& socket, const std::string& message, Clock::time_point deadline) {
  Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) return Reply::kNone;
  const auto left = [&] { return std::max<long>(1, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count()); };
  // A holder that takes no connections for a while lets its queue fill;
  // connecting and sending then wait, but not beyond the deadline.
  const timeval limit{left() / 1000, (left() % 1000) * 1000};
  ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  if (::connect(fd.get(), as_sockaddr(socket), socket.size) != 0 || !peer_is_same_user(fd.get())) return Reply::kNone;
  for (size_t sent = 0; sent < message.size();) {
    const auto wrote = ::send(fd.get(), message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
    if (wrote <= 0) return Reply::kNone;
    sent += static_cast<size_t>(wrote);
  }
  ::shutdown(fd.get(), SHUT_WR);
  pollfd waiting{fd.get(), POLLIN, 0};
  char answer = 0;
  if (::poll(&waiting, 1, static_cast<int>(left())) != 1 || ::recv(fd.get(), &answer, 1, 0) != 1) return Reply::kNone;
  if (answer == kTaken) return Reply::kTaken;
  return answer == kRefused ? Reply::kRefused : Reply::kNone;
}

// Creates the folder; what stands in the way when it cannot.
std::optional<std::string> make_folder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (!error) return std::nullopt;
  std::error_code ignored;
  if (std::filesystem::exists(folder, ignored) && !std::filesystem::is_directory(folder, ignored)) return "it is not a folder";
  return reason_of(error.value());
}

// Opens the lock file, never through a link: a link put there would have
// the start create or lock a file elsewhere.
std::variant<int, std::string> open_lock(const std::filesystem::path& file) {
  Fd lock(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600));
  if (lock.get() < 0) return reason_of(errno);
  struct stat info;
  if (::fstat(lock.get(), &info) != 0) return reason_of(errno);
  if (!S_ISREG(info.st_mode)) return std::string("it is not a regular file");
  return lock.release();
}

}  // namespace

bool peer_is_same_user(int connection) {
  ucred peer{};
  socklen_t size = sizeof(peer);
  return ::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

InstanceClaim::InstanceClaim(InstanceClaim&& other) noexcept
    : lock_fd_(std::exchange(other.lock_fd_, -1)),
      listen_fd_(std::exchange(other.listen_fd_, -1)),
      address_(std::move(other.address_)),
      unusable_(std::move(other.unusable_)) {}

InstanceClaim::~InstanceClaim() {
  stop_listening();
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

bool InstanceClaim::listen() {
  const auto unusable = [&](std::string reason) {
    unusable_ = UnusablePlace{UnusablePlace::Kind::kSocket, address_.file.empty() ? "@" + std::string(address_.address.sun_path + 1) : address_.file.string(), std::move(reason)};
    return false;
  };
  if (lock_fd_ < 0) return false;
  if (blocked_by_other_entry(address_)) return unusable("it is not a socket");
  // A socket left by a holder that ended is replaced: only the lock's holder
  // gets here.
  if (!address_.file.empty()) ::unlink(address_.file.c_str());
  Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (fd.get() < 0 || ::bind(fd.get(), as_sockaddr(address_), address_.size) != 0 || ::listen(fd.get(), SOMAXCONN) != 0) {
    return unusable(reason_of(errno));
  }
  listen_fd_ = fd.release();
  unusable_.reset();
  return true;
}

void InstanceClaim::stop_listening() {
  if (listen_fd_ >= 0) ::close(std::exchange(listen_fd_, -1));
}

InstanceOutcome claim_or_hand_over(const std::filesystem::path& folder, const std::string& message) {
  if (auto reason = make_folder(folder)) return InstanceClaim(UnusablePlace{UnusablePlace::Kind::kDataFolder, folder.string(), *reason});
  const auto lock_file = folder / "instance.lock";
  auto opened = open_lock(lock_file);
  if (auto* reason = std::get_if<std::string>(&opened)) return InstanceClaim(UnusablePlace{UnusablePlace::Kind::kLock, lock_file.string(), *reason});
  Fd lock(std::get<int>(opened));
  const auto socket = socket_address(folder);
  const auto deadline = Clock::now() + kHandOverWait;
  for (;;) {
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) == 0) {
      InstanceClaim claim(lock.release(), socket);
      claim.listen();
      return claim;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      return InstanceClaim(UnusablePlace{UnusablePlace::Kind::kLock, lock_file.string(), reason_of(errno)});
    }
    switch (send_to_holder(socket, message, deadline)) {
      case Reply::kTaken: return HandedOver{true};
      case Reply::kRefused: return HandedOver{false};
      case Reply::kNone: break;
    }
    if (blocked_by_other_entry(socket)) {
      return "another Norvane holds " + folder.string() + " but cannot hear later starts: " + socket.file.string() + " is not a socket";
    }
    if (Clock::now() > deadline) return "another Norvane holds " + folder.string() + " but does not answer";
    std::this_thread::sleep_for(kRetryPause);
  }
}

}  // namespace norvane::shell
