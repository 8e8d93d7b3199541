/*
 * Checks where the workspace finds drives and user folders. Mount-table lines are parsed into
 * source, target and type with escapes decoded, and drive_type_of picks a drive type from the
 * file-system type, the mount target and the block device, or none. get_drives runs against the
 * real system, so only general properties are checked there. get_user_folders reads HOME and the
 * XDG user-dirs settings on every call; the test rewrites that file and moves HOME between calls,
 * using ScopedVariable to set the environment for the test's scope.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <nlohmann/json.hpp>

#include "commands/fs/workspace/drives.h"
#include "commands/fs/workspace/user_folders.h"
#include "files/mount_table.h"
#include "test_support.h"

namespace norvane::fs {
namespace {

using testing::ScopedVariable;
using testing::TempDir;

TEST(MountTable, DecodesEscapedFieldsAndSkipsBrokenLines) {
  // Octal escapes in a field decode to their characters, and a line with too few fields is dropped
  // without failing the others.
  const auto mounts = files::parse_mounts(
      "/dev/sdb1 /media/me/My\\040Disk vfat rw 0 0\n"
      "broken-line\n"
      "server:/share /mnt/tab\\011back\\134slash nfs4 rw 0 0");
  ASSERT_EQ(mounts.size(), 2u);
  EXPECT_EQ(mounts[0].source, "/dev/sdb1");
  EXPECT_EQ(mounts[0].target, "/media/me/My Disk");
  EXPECT_EQ(mounts[0].type, "vfat");
  EXPECT_EQ(mounts[1].target, "/mnt/tab\tback\\slash");
  EXPECT_EQ(mounts[1].type, "nfs4");
}

TEST(Drives, TypeComesFromTheFileSystemAndTheDevice) {
  // Per the variable names, the two flags mark a removable device and a RAM device.
  const BlockDevice fixed{false, false}, removable{true, false}, ram{false, true};
  struct Case {
    std::string type;
    std::string target;
    std::optional<BlockDevice> device;
    std::optional<std::string> drive_type;
  };
  // CD file systems map to CD-ROM even on a fixed device, network file systems to Remote without a
  // device, and virtual mounts, snap images and the EFI partition to no drive at all.
  const Case cases[] = {
      {"ext4", "/home", fixed, "Fixed"},
      {"vfat", "/media/me/STICK", removable, "Removable"},
      {"iso9660", "/media/cdrom", removable, "CD-ROM"},
      {"udf", "/media/dvd", fixed, "CD-ROM"},
      {"ext4", "/mnt/scratch", ram, "RAM"},
      {"nfs4", "/mnt/share", std::nullopt, "Remote"},
      {"cifs", "/mnt/windows", std::nullopt, "Remote"},
      {"fuse.sshfs", "/mnt/ssh", std::nullopt, "Remote"},
      {"proc", "/proc", std::nullopt, std::nullopt},
      {"sysfs", "/sys", std::nullopt, std::nullopt},
      {"tmpfs", "/dev/shm", std::nullopt, std::nullopt},
      {"devpts", "/dev/pts", std::nullopt, std::nullopt},
      {"cgroup2", "/sys/fs/cgroup", std::nullopt, std::nullopt},
      {"overlay", "/", std::nullopt, std::nullopt},
      {"squashfs", "/snap/core/1", fixed, std::nullopt},
      {"vfat", "/boot/efi", fixed, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(drive_type_of({"source", c.target, c.type}, c.device), c.drive_type) << c.type << " on " << c.target;
  }
}

TEST(Drives, StartWithTheRootAndListOnlyFolders) {
  // Runs on the host's real mounts, so only general properties can be asserted.
  const auto drives = get_drives();
  ASSERT_FALSE(drives.empty());
  EXPECT_EQ(drives[0].name, "/");
  EXPECT_EQ(drives[0].path, "/");
  for (const auto& drive : drives) {
    EXPECT_TRUE(std::filesystem::is_directory(drive.path)) << drive.path;
    for (const char* system : {"/proc", "/sys", "/dev"}) EXPECT_FALSE(drive.path.starts_with(system)) << drive.path;
  }

  testing::Commands commands;
  const auto answer = commands.call("get_drives", "{}");
  ASSERT_TRUE(answer.ok) << answer.json;
  // Only the start of the reply is fixed: the root comes first, with fields in the order name,
  // path, drive_type.
  EXPECT_TRUE(answer.json.starts_with("[{\"name\":\"/\",\"path\":\"/\",\"drive_type\":\"")) << answer.json;
}

// Writes each folder as name=path with the home prefix shown as "~", so expectations hold whatever
// the temporary path is, and checks that name equals folder_type on every entry.
std::string listed(const std::vector<UserFolder>& folders, const std::string& home) {
  std::string out;
  for (const auto& folder : folders) {
    EXPECT_EQ(folder.name, folder.folder_type);
    const std::string path = folder.path.starts_with(home) ? "~" + folder.path.substr(home.size()) : folder.path;
    out += folder.name + "=" + path + " ";
  }
  return out;
}

// Each case rewrites the settings file and calls again, so nothing read earlier may carry over.
TEST(UserFolders, FollowTheUserSettingsAsTheyChange) {
  TempDir dir;
  const std::string home = dir / "home";
  for (const char* folder : {"Desktop", "Docs", "Other", "Pics", "Downloads", "Videos", "Film\xFF"}) {
    std::filesystem::create_directories(home + "/" + folder);
  }
  std::filesystem::create_directories(dir / "config");
  ScopedVariable home_variable("HOME", home);
  ScopedVariable config_variable("XDG_CONFIG_HOME", dir / "config");

  struct Case {
    std::string settings;
    std::string folders;
  };
  // In the third case, a download folder set to home itself and a music folder that does not exist
  // are left out, and the absolute pictures path loses its trailing slash. In the fourth, a
  // desktop set to "$HOME" drops the desktop entirely, "$HOMEDownloads" gives nothing, and the
  // name that is not UTF-8 shows with U+FFFD.
  const Case cases[] = {
      // Without settings the desktop is still the usual folder.
      {"", "Desktop=~/Desktop "},
      // A file far larger than any settings is not read at all.
      {"XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n" + std::string(64 * 1024, '#'), "Desktop=~/Desktop "},
      {"# written by xdg-user-dirs-update\n"
       "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
       "XDG_DOWNLOAD_DIR=\"$HOME/\"\n"
       "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n"
       "XDG_MUSIC_DIR=\"$HOME/Music\"\n"
       "XDG_PICTURES_DIR=\"" + home + "/Pics/\"\n"
       "XDG_VIDEOS_DIR=\"$HOME/Videos\"\n",
       "Documents=~/Docs Pictures=~/Pics Desktop=~/Desktop Videos=~/Videos "},
      // The folder moved: a later line wins, and the next call sees it.
      {"XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n"
       "  XDG_DOCUMENTS_DIR = \"$HOME/Other\"\n"
       "XDG_DESKTOP_DIR=\"$HOME\"\n"
       "XDG_DOWNLOAD_DIR=\"$HOMEDownloads\"\n"
       "XDG_VIDEOS_DIR=\"$HOME/Film\xFF\"\n",
       "Documents=~/Other Videos=~/Film\uFFFD "},
  };
  for (const auto& c : cases) {
    testing::write_bytes(dir / "config/user-dirs.dirs", c.settings);
    EXPECT_EQ(listed(get_user_folders(), home), c.folders) << c.settings;
  }

  // The home folder itself is read afresh too.
  const std::string elsewhere = dir / "elsewhere";
  std::filesystem::create_directories(elsewhere + "/Other");
  // The settings file still holds the last case, so "$HOME/Other" now resolves under the new home,
  // and the desktop stays out because it points at home.
  ScopedVariable moved_home("HOME", elsewhere);
  EXPECT_EQ(listed(get_user_folders(), elsewhere), "Documents=~/Other ");

  testing::Commands commands;
  const auto answer = commands.call("get_user_folders", "{}");
  ASSERT_TRUE(answer.ok) << answer.json;
  // Through the dispatcher the fields come in the order name, path, folder_type.
  EXPECT_EQ(answer.json, "[{\"name\":\"Documents\",\"path\":\"" + elsewhere + "/Other\",\"folder_type\":\"Documents\"}]");
}

}  // namespace
}  // namespace norvane::fs
