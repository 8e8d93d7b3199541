#pragma once
// The desktop's launcher: a file or an address goes to the application the
// desktop associates with it (GIO's default-application launcher), never
// through a shell, and nothing waits for that application.

#include <string>

#include "lib/result.h"

namespace norvane::desktop {

// The regular file at `path`, in the default application for its type.
// Fails with the system's reason for a file that cannot be read, or with
// the launcher's own text.
Result<Nothing, std::string> open_file(const std::string& path);

// The address, in the default application for its scheme (a browser for a
// web address). Fails with the launcher's own text.
Result<Nothing, std::string> open_address(const std::string& address);

}  // namespace norvane::desktop
