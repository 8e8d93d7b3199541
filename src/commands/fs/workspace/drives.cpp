#include "commands/fs/workspace/drives.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "files/file_io.h"
#include "lib/utf8.h"

namespace norvane::fs {
namespace {

// File systems whose data lives on another machine. Their source is a
// share, not a local block device, and they are what a mapped network drive
// is elsewhere.
constexpr std::array kRemoteTypes = {
    "nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "ceph", "glusterfs", "9p", "fuse.sshfs", "fuse.rclone",
};

// Read-only images that the system mounts for its own software (snaps,
// live systems), not storage for the user's files.
constexpr std::array kSystemImageTypes = {"squashfs"};

// Partitions the system boots from; a desktop does not offer them.
constexpr std::array kSystemTargets = {"/boot", "/boot/efi", "/efi"};

bool listed(const auto& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// A device attribute the kernel shows is one page at most.
constexpr size_t kAttributeSizeLimit = 4096;

std::string first_line(const std::string& path) {
  const auto text = files::read_whole_file(path, kAttributeSizeLimit);
  if (!text) return {};
  return text.value().substr(0, text.value().find('\n'));
}

// The device's sysfs folder is that of the partition for a partition;
// the removable flag is the whole disk's, one folder up.
std::optional<BlockDevice> probe_block_device(const std::string& source) {
  struct stat info;
  // Sources such as "proc" or "tmpfs" are names, not paths to look up.
  if (!source.starts_with('/') || ::stat(source.c_str(), &info) != 0 || !S_ISBLK(info.st_mode)) return std::nullopt;
  const auto folder = fmt::format("/sys/dev/block/{}:{}", major(info.st_rdev), minor(info.st_rdev));
  const auto disk = files::can_examine(folder + "/partition") ? folder + "/.." : folder;
  char link[512];
  const ssize_t length = ::readlink(folder.c_str(), link, sizeof link - 1);
  const std::string sysfs_path(link, length > 0 ? static_cast<size_t>(length) : 0);
  const std::string device_name = sysfs_path.substr(sysfs_path.find_last_of('/') + 1);
  const bool in_memory = device_name.starts_with("zram") || device_name.starts_with("ram");
  return BlockDevice{first_line(disk + "/removable") == "1", in_memory};
}

// Mounts later in the table cover earlier ones on the same folder.
bool covered_later(const std::vector<files::Mount>& mounts, size_t index) {
  return std::any_of(mounts.begin() + static_cast<std::ptrdiff_t>(index) + 1, mounts.end(),
                     [&](const files::Mount& later) { return later.target == mounts[index].target; });
}

DriveInfo drive_at(const std::string& target, const std::string& type) {
  std::string path = utf8::to_lossy(target);
  // The root keeps its "/": without it the drive would have no name.
  std::string name = path == "/" ? path : path.substr(0, path.find_last_not_of('/') + 1);
  return DriveInfo{std::move(name), std::move(path), type};
}

}  // namespace

// A mount is a drive when it holds files a user keeps: a file system on a
// local block device, or a network file system. Everything else is the
// system's own: the kernel's views (proc, sysfs, cgroup, devpts, ...),
// memory file systems (tmpfs, devtmpfs, ramfs), container layers
// (overlay), none of which is mounted from a block device. Among block
// devices, system images and boot partitions are left out too.
std::optional<std::string> drive_type_of(const files::Mount& mount, const std::optional<BlockDevice>& device) {
  if (listed(kRemoteTypes, mount.type)) return "Remote";
  if (!device || listed(kSystemImageTypes, mount.type) || listed(kSystemTargets, mount.target)) return std::nullopt;
  if (mount.type == "iso9660" || mount.type == "udf") return "CD-ROM";
  if (device->in_memory) return "RAM";
  return device->removable ? "Removable" : "Fixed";
}

std::vector<DriveInfo> get_drives() {
  const auto mounts = files::read_mounts();
  // The root is always a drive; it is "Unknown" when it is no drive by the
  // rule above, as the layered root of a container is.
  std::vector<DriveInfo> drives = {drive_at("/", "Unknown")};
  for (size_t i = 0; i < mounts.size(); ++i) {
    const auto& mount = mounts[i];
    if (covered_later(mounts, i)) continue;
    const auto type = drive_type_of(mount, probe_block_device(mount.source));
    if (!type) continue;
    if (mount.target == "/") drives.front().drive_type = *type;
    else if (files::is_folder(mount.target)) drives.push_back(drive_at(mount.target, *type));
  }
  return drives;
}

}  // namespace norvane::fs
