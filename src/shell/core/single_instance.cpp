#include "shell/core/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

namespace norvane::shell {
namespace {

using Clock = std::chrono::steady_clock;

// How long a later start tries to reach the holder, which may be between
// taking the lock and listening, or ending.
constexpr auto kHandOverWait = std::chrono::seconds(5);
constexpr auto kRetryPause = std::chrono::milliseconds(50);
// A message is one path; anything longer is not one of ours.
constexpr size_t kMessageLimit = 64 * 1024;
constexpr int kReadWaitMs = 500;

std::string os_error(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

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

std::optional<sockaddr_un> socket_address(const std::filesystem::path& file) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const auto text = file.string();
  if (text.size() >= sizeof(address.sun_path)) return std::nullopt;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

// Connects to the holder's socket and sends `message`; true once the holder
// has read it and closed the connection.
bool send_to_holder(const sockaddr_un& address, const std::string& message) {
  Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) return false;
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) return false;
  size_t sent = 0;
  while (sent < message.size()) {
    const auto wrote = ::send(fd.get(), message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
    if (wrote <= 0) return false;
    sent += static_cast<size_t>(wrote);
  }
  ::shutdown(fd.get(), SHUT_WR);
  pollfd waiting{fd.get(), POLLIN, 0};
  char byte;
  return ::poll(&waiting, 1, kReadWaitMs * 4) == 1 && ::recv(fd.get(), &byte, 1, 0) == 0;
}

// Listens at `address`; a socket file left by a holder that ended is
// replaced, which is safe because only the lock's holder gets here.
int listen_at(const sockaddr_un& address) {
  Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) return -1;
  ::unlink(address.sun_path);
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) return -1;
  if (::listen(fd.get(), 8) != 0) return -1;
  return fd.release();
}

bool same_user(int connection) {
  ucred peer{};
  socklen_t size = sizeof(peer);
  return ::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

}  // namespace

InstanceClaim::InstanceClaim(InstanceClaim&& other) noexcept
    : lock_fd_(std::exchange(other.lock_fd_, -1)), listen_fd_(std::exchange(other.listen_fd_, -1)) {}

InstanceClaim::~InstanceClaim() {
  if (listen_fd_ >= 0) ::close(listen_fd_);
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

InstanceOutcome claim_or_hand_over(const std::filesystem::path& folder, const std::string& message) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return "cannot create " + folder.string() + ": " + error.message();
  const auto address = socket_address(folder / "instance.socket");
  if (!address) return "the data folder's path is too long for a socket: " + folder.string();
  Fd lock(::open((folder / "instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (lock.get() < 0) return os_error("cannot open the instance lock");
  const auto deadline = Clock::now() + kHandOverWait;
  for (;;) {
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) == 0) {
      const int listening = listen_at(*address);
      if (listening < 0) return os_error("cannot listen for later starts");
      return InstanceClaim(lock.release(), listening);
    }
    if (errno != EWOULDBLOCK) return os_error("cannot take the instance lock");
    if (send_to_holder(*address, message)) return HandedOver{};
    if (Clock::now() > deadline) return "another Norvane holds " + folder.string() + " but does not answer";
    std::this_thread::sleep_for(kRetryPause);
  }
}

std::optional<std::string> take_message(const InstanceClaim& claim) {
  Fd connection(::accept4(claim.listen_fd(), nullptr, nullptr, SOCK_CLOEXEC));
  if (connection.get() < 0 || !same_user(connection.get())) return std::nullopt;
  std::string message;
  const auto deadline = Clock::now() + std::chrono::milliseconds(kReadWaitMs);
  char buffer[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd waiting{connection.get(), POLLIN, 0};
    if (left <= 0 || ::poll(&waiting, 1, static_cast<int>(left)) != 1) return std::nullopt;
    const auto got = ::recv(connection.get(), buffer, sizeof(buffer), 0);
    if (got < 0) return std::nullopt;
    if (got == 0) return message;
    message.append(buffer, static_cast<size_t>(got));
    if (message.size() > kMessageLimit) return std::nullopt;
  }
}

}  // namespace norvane::shell
