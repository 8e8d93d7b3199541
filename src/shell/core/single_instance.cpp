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
#include "lib/random_token.h"

namespace norvane::shell {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kRetryPause = std::chrono::milliseconds(50);
// The secret's random bytes: as many as make the name unguessable.
constexpr size_t kSecretBytes = 16;
// Names tried before the holder gives up on an abstract socket: only a name
// taken by chance, or guessed, is tried again.
constexpr int kNameTries = 4;
constexpr const char* kSecretDraft = "instance.secret.new";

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

const sockaddr* as_sockaddr(const SocketAddress& socket) { return reinterpret_cast<const sockaddr*>(&socket.address); }

// The socket file beside the lock, when its path fits a socket's name.
std::optional<SocketAddress> file_address(const std::filesystem::path& folder) {
  SocketAddress socket;
  socket.address.sun_family = AF_UNIX;
  const auto file = folder / "instance.socket";
  const auto& text = file.native();
  if (text.size() >= sizeof(socket.address.sun_path)) return std::nullopt;
  std::memcpy(socket.address.sun_path, text.c_str(), text.size() + 1);
  socket.size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + text.size() + 1);
  socket.file = file;
  return socket;
}

// A name that starts with a NUL lives in no folder, so it has no length
// limit of the folder's; the secret makes it one no other user can know.
SocketAddress abstract_address(const std::string& secret) {
  SocketAddress socket;
  socket.address.sun_family = AF_UNIX;
  const std::string name = "norvane-" + secret;
  std::memcpy(socket.address.sun_path + 1, name.data(), name.size());
  socket.size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  return socket;
}

std::string shown_name(const SocketAddress& socket) {
  if (!socket.file.empty()) return socket.file.string();
  return "@" + std::string(socket.address.sun_path + 1, socket.size - offsetof(sockaddr_un, sun_path) - 1);
}

// True when something other than a socket stands at the socket's file
// (a folder, a file, a link): it is never the holder's, nor removed.
bool blocked_by_other_entry(const SocketAddress& socket) {
  struct stat info;
  return !socket.file.empty() && ::lstat(socket.file.c_str(), &info) == 0 && !S_ISSOCK(info.st_mode);
}

// Writes a new secret beside the lock, in full before it takes the old
// one's place, so that a start never reads half of it. Only the lock's
// holder writes it; the draft left by one that ended is replaced.
std::optional<std::string> publish_secret(int folder_fd, const std::string& secret) {
  if (::unlinkat(folder_fd, kSecretDraft, 0) != 0 && errno != ENOENT) return reason_of(errno);
  Fd draft(::openat(folder_fd, kSecretDraft, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (draft.get() < 0) return reason_of(errno);
  if (::write(draft.get(), secret.data(), secret.size()) != static_cast<ssize_t>(secret.size())) return reason_of(errno);
  if (::renameat(folder_fd, kSecretDraft, folder_fd, kSecretFile) != 0) {
    const int error = errno;
    ::unlinkat(folder_fd, kSecretDraft, 0);
    return reason_of(error);
  }
  return std::nullopt;
}

bool is_secret(const std::string& text) {
  return text.size() == 2 * kSecretBytes && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// The holder's secret as a start reads it: only from a regular file of this
// user's that no one else may read or write, never through a link.
std::variant<std::string, std::string> read_secret(int folder_fd) {
  using Found = std::variant<std::string, std::string>;
  const auto problem = [](std::string what) { return Found(std::in_place_index<1>, std::string(kSecretFile) + " " + what); };
  Fd file(::openat(folder_fd, kSecretFile, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) return problem(errno == ENOENT ? "is missing" : "cannot be read: " + reason_of(errno));
  struct stat info;
  if (::fstat(file.get(), &info) != 0) return problem("cannot be read: " + reason_of(errno));
  if (!S_ISREG(info.st_mode)) return problem("is not a regular file");
  if (info.st_uid != ::geteuid()) return problem("belongs to another user");
  if ((info.st_mode & 077) != 0) return problem("may be read or written by other users");
  std::string secret(2 * kSecretBytes + 1, '\0');
  const auto got = ::read(file.get(), secret.data(), secret.size());
  secret.resize(got > 0 ? static_cast<size_t>(got) : 0);
  if (!is_secret(secret)) return problem("holds no secret");
  return Found(std::in_place_index<0>, std::move(secret));
}

// Where the holder listens as a start finds it, or why it cannot tell.
std::variant<SocketAddress, std::string> holder_address(int folder_fd, const std::filesystem::path& folder) {
  if (auto file = file_address(folder)) return *std::move(file);
  auto secret = read_secret(folder_fd);
  if (secret.index() == 1) return std::get<1>(std::move(secret));
  return abstract_address(std::get<0>(secret));
}

enum class Reply { kTaken, kRefused, kNone };

// Connects to the holder and sends `message`; the holder answers once it
// has taken or refused it. No answer by `deadline` is no reply: the start
// tries again. A listener of another user is sent nothing at all: it could
// have bound the name to learn which files this user opens, or to have the
// start wait on it.
Reply send_to_holder(const SocketAddress& socket, const std::string& message, Clock::time_point deadline,
                     std::string& problem) {
  Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) return Reply::kNone;
  const auto left = [&] { return std::max<long>(1, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count()); };
  // A holder that takes no connections for a while lets its queue fill;
  // connecting and sending then wait, but not beyond the deadline.
  const timeval limit{left() / 1000, (left() % 1000) * 1000};
  ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  if (::connect(fd.get(), as_sockaddr(socket), socket.size) != 0) return Reply::kNone;
  if (!peer_is_same_user(fd.get())) {
    problem = shown_name(socket) + " is held by another user";
    return Reply::kNone;
  }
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

// Opens the lock file under the folder, never through a link: a link put
// there would have the start create or lock a file elsewhere.
std::variant<int, std::string> open_lock(int folder_fd) {
  Fd lock(::openat(folder_fd, "instance.lock", O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600));
  if (lock.get() < 0) return reason_of(errno);
  struct stat info;
  if (::fstat(lock.get(), &info) != 0) return reason_of(errno);
  if (!S_ISREG(info.st_mode)) return std::string("it is not a regular file");
  return lock.release();
}

std::string wait_text(std::chrono::milliseconds wait) {
  if (wait.count() % 1000 == 0) return std::to_string(wait.count() / 1000) + " s";
  return std::to_string(wait.count()) + " ms";
}

}  // namespace

bool peer_is_same_user(int connection) {
  ucred peer{};
  socklen_t size = sizeof(peer);
  return ::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

InstanceClaim::InstanceClaim(InstanceClaim&& other) noexcept
    : folder_fd_(std::exchange(other.folder_fd_, -1)),
      lock_fd_(std::exchange(other.lock_fd_, -1)),
      listen_fd_(std::exchange(other.listen_fd_, -1)),
      folder_(std::move(other.folder_)),
      address_(std::move(other.address_)),
      unusable_(std::move(other.unusable_)) {}

InstanceClaim::~InstanceClaim() {
  if (listen_fd_ >= 0) ::close(listen_fd_);
  if (lock_fd_ >= 0) ::close(lock_fd_);
  if (folder_fd_ >= 0) ::close(folder_fd_);
}

bool InstanceClaim::unusable(std::string path, std::string reason) {
  unusable_ = UnusablePlace{UnusablePlace::Kind::kSocket, std::move(path), std::move(reason)};
  return false;
}

bool InstanceClaim::listen() {
  if (lock_fd_ < 0) return false;
  if (auto file = file_address(folder_)) {
    address_ = *std::move(file);
    if (!listen_on_file(address_.file)) return false;
  } else if (!listen_on_abstract_name()) {
    return false;
  }
  unusable_.reset();
  return true;
}

bool InstanceClaim::listen_on_file(const std::filesystem::path& file) {
  if (blocked_by_other_entry(address_)) return unusable(file.string(), "it is not a socket");
  // A socket left by a holder that ended is replaced: only the lock's holder
  // gets here.
  ::unlink(file.c_str());
  Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (fd.get() < 0 || ::bind(fd.get(), as_sockaddr(address_), address_.size) != 0 || ::listen(fd.get(), SOMAXCONN) != 0) {
    return unusable(file.string(), reason_of(errno));
  }
  listen_fd_ = fd.release();
  return true;
}

// A fresh name each time: one another user bound while no holder ran, read
// from an earlier secret or guessed, costs only another try.
bool InstanceClaim::listen_on_abstract_name() {
  for (int tried = 1;; ++tried) {
    const auto secret = random_hex(kSecretBytes);
    address_ = abstract_address(secret);
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.get() >= 0 && ::bind(fd.get(), as_sockaddr(address_), address_.size) == 0 && ::listen(fd.get(), SOMAXCONN) == 0) {
      if (auto reason = publish_secret(folder_fd_, secret)) {
        return unusable((folder_ / kSecretFile).string(), *reason);
      }
      listen_fd_ = fd.release();
      return true;
    }
    if (fd.get() < 0 || errno != EADDRINUSE || tried == kNameTries) return unusable(shown_name(address_), reason_of(errno));
  }
}

InstanceOutcome claim_or_hand_over(const std::filesystem::path& folder, const std::string& message,
                                   std::chrono::milliseconds wait) {
  if (auto reason = make_folder(folder)) return InstanceClaim(UnusablePlace{UnusablePlace::Kind::kDataFolder, folder.string(), *reason});
  Fd folder_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder_fd.get() < 0) return InstanceClaim(UnusablePlace{UnusablePlace::Kind::kDataFolder, folder.string(), reason_of(errno)});
  const auto lock_file = (folder / "instance.lock").string();
  auto opened = open_lock(folder_fd.get());
  if (auto* reason = std::get_if<std::string>(&opened)) return InstanceClaim(UnusablePlace{UnusablePlace::Kind::kLock, lock_file, *reason});
  Fd lock(std::get<int>(opened));
  const auto deadline = Clock::now() + wait;
  // What kept the last try from reaching the holder, to say on giving up.
  std::string problem;
  for (;;) {
    problem.clear();
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) == 0) {
      InstanceClaim claim(folder_fd.release(), lock.release(), folder);
      claim.listen();
      return claim;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) return InstanceClaim(UnusablePlace{UnusablePlace::Kind::kLock, lock_file, reason_of(errno)});
    auto address = holder_address(folder_fd.get(), folder);
    if (auto* socket = std::get_if<SocketAddress>(&address)) {
      switch (send_to_holder(*socket, message, deadline, problem)) {
        case Reply::kTaken: return HandedOver{true};
        case Reply::kRefused: return HandedOver{false};
        case Reply::kNone: break;
      }
      if (blocked_by_other_entry(*socket)) {
        return "another Norvane holds " + folder.string() + " but cannot hear later starts: " + socket->file.string() + " is not a socket";
      }
    } else {
      problem = std::get<std::string>(address);
    }
    if (Clock::now() > deadline) {
      // Better a window of its own than none: the user asked for one.
      std::string reason = "another Norvane holds it but did not take this start's file within " + wait_text(wait);
      if (!problem.empty()) reason += " (" + problem + ")";
      return InstanceClaim(UnusablePlace{UnusablePlace::Kind::kLock, lock_file, std::move(reason)});
    }
    std::this_thread::sleep_for(kRetryPause);
  }
}

}  // namespace norvane::shell
