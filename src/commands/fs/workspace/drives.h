#pragma once
// The drives of the file browser's "This PC" view: on this system, the root
// folder and the mounted file systems that hold a user's files.

#include <optional>
#include <string>
#include <vector>

#include "commands/fs/workspace/records.h"
#include "files/mount_table.h"

namespace norvane::fs {

// What the system tells of the block device a file system is mounted from.
struct BlockDevice {
  bool removable;  // the disk's /sys/block/<disk>/removable flag
  bool in_memory;  // a RAM disk (zram, brd)
};

// The drive type of a mount, or nothing for a file system that is not shown
// as a drive. `device` is set when the mount's source is a block device.
std::optional<std::string> drive_type_of(const files::Mount& mount, const std::optional<BlockDevice>& device);

// "/" first, then the shown mounts in the table's order. Never fails.
std::vector<DriveInfo> get_drives();

}  // namespace norvane::fs
