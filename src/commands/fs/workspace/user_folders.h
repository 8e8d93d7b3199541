#pragma once
// The user's standard folders for the file browser's quick access.

#include <vector>

#include "commands/fs/workspace/records.h"

namespace norvane::fs {

// Documents, Pictures, Downloads, Desktop, Music and Videos, in that order,
// each when the user's folder settings name it, it exists and it is not the
// home folder itself. Read afresh on every call. Never fails.
std::vector<UserFolder> get_user_folders();

}  // namespace norvane::fs
