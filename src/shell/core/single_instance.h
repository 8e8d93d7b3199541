#pragma once
// One running program per data folder. Two processes on one folder would
// share the web view's storage and the store's files, and the last to write
// would drop what the other wrote. So the first start holds the folder's
// lock and listens on a socket beside it; a later start hands its message
// (the file it was asked to open) to the first and ends.

#include <sys/socket.h>
#include <sys/un.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace norvane::shell {

// A part of the data folder this start could not use, and why. The program
// runs all the same: without the folder or the lock, later starts open
// windows of their own; without the socket, they cannot reach this one;
// without the journal's folder, unsaved texts end with the program.
struct UnusablePlace {
  enum class Kind { kDataFolder, kLock, kSocket, kJournal };
  Kind kind;
  std::string path;
  std::string reason;
};

// Where later starts reach the holder: the socket file beside the lock, or,
// when the folder's path is too long for a socket's name, an abstract
// socket. An abstract name lives in no folder and anyone may bind it, so
// the holder picks an unguessable one each time it claims the folder and
// keeps it in the secret file beside the lock, which only this user reads.
struct SocketAddress {
  sockaddr_un address{};
  socklen_t size = 0;
  // The socket file; empty for an abstract socket.
  std::filesystem::path file;
};

// This process's hold on the folder: its lock and the listening socket
// through which later starts reach it, or what it could not use.
class InstanceClaim {
 public:
  explicit InstanceClaim(UnusablePlace unusable) : unusable_(std::move(unusable)) {}
  // Takes both descriptors: the folder held open, and its lock, held.
  InstanceClaim(int folder_fd, int lock_fd, std::filesystem::path folder)
      : folder_fd_(folder_fd), lock_fd_(lock_fd), folder_(std::move(folder)) {}
  InstanceClaim(InstanceClaim&& other) noexcept;
  InstanceClaim& operator=(InstanceClaim&&) = delete;
  ~InstanceClaim();

  // Listens for later starts (without blocking: the socket never holds up
  // whoever reads it); false when it cannot, and `unusable` says why. The
  // socket is this process's until it ends, so its name never falls free
  // for another user while the lock is held.
  bool listen();

  // The listening socket, or -1.
  int listen_fd() const { return listen_fd_; }
  const std::optional<UnusablePlace>& unusable() const { return unusable_; }

 private:
  bool listen_on_file(const std::filesystem::path& file);
  bool listen_on_abstract_name();
  bool unusable(std::string path, std::string reason);

  int folder_fd_ = -1;
  int lock_fd_ = -1;
  int listen_fd_ = -1;
  std::filesystem::path folder_;
  SocketAddress address_;
  std::optional<UnusablePlace> unusable_;
};

// This start handed its message to the running program, which took it or,
// when it found the file it names wanting, refused it.
struct HandedOver {
  bool taken;
};

// How long a later start tries to reach the holder: the holder may be
// between taking the lock and listening, busy with a long command, or
// asking the user whether to close.
inline constexpr std::chrono::milliseconds kHandOverWait{30'000};

// Claims `folder` for this process, or hands `message` to the process that
// holds it. When the holder does not take the message within `wait`, this
// process runs all the same, without the lock, and `unusable` says why.
// Fails with the reason when the holder cannot hear later starts at all.
using InstanceOutcome = std::variant<InstanceClaim, HandedOver, std::string>;
InstanceOutcome claim_or_hand_over(const std::filesystem::path& folder, const std::string& message,
                                   std::chrono::milliseconds wait = kHandOverWait);

// A later start's answer from the holder: one byte, sent once the message
// was taken or refused. A connection closed without it means "try again".
inline constexpr char kTaken = 'y';
inline constexpr char kRefused = 'n';

// The file beside the lock that names the abstract socket.
inline constexpr const char* kSecretFile = "instance.secret";

// True when the peer of a connected local socket runs as this user: for a
// start, the process that listens; for the holder, the start.
bool peer_is_same_user(int connection);

}  // namespace norvane::shell
