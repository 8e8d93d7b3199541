#pragma once
// One running program per data folder. Two processes on one folder would
// share the web view's storage and the store's files, and the last to write
// would drop what the other wrote. So the first start holds the folder's
// lock and listens on a socket beside it; a later start hands its message
// (the file it was asked to open) to the first and ends.

#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace norvane::shell {

// The folder's lock and listening socket, held for the life of the process.
class InstanceClaim {
 public:
  InstanceClaim(int lock_fd, int listen_fd) : lock_fd_(lock_fd), listen_fd_(listen_fd) {}
  InstanceClaim(InstanceClaim&& other) noexcept;
  InstanceClaim& operator=(InstanceClaim&&) = delete;
  ~InstanceClaim();

  // Readable when a later start connects; `take_message` answers what it sent.
  int listen_fd() const { return listen_fd_; }

 private:
  int lock_fd_;
  int listen_fd_;
};

// This start handed its message to the running program.
struct HandedOver {};

// Claims `folder` for this process, or hands `message` to the process that
// holds it. Fails with the reason when neither happens within the wait (a
// holder that never answers, a folder that cannot be created).
using InstanceOutcome = std::variant<InstanceClaim, HandedOver, std::string>;
InstanceOutcome claim_or_hand_over(const std::filesystem::path& folder, const std::string& message);

// Accepts one waiting start on the claim's socket and reads its message; the
// start ends once the connection closes. Nothing when no start of the same
// user was waiting or it sent nothing readable in time.
std::optional<std::string> take_message(const InstanceClaim& claim);

}  // namespace norvane::shell
