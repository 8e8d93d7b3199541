#pragma once
// Saving an exported page and handing it to the system's default application.

#include <string>

#include "commands/export/export_error.h"
#include "lib/result.h"

namespace norvane::exporting {

// Writes the content as the whole file, creating or replacing it as a save
// does (`files::replace_file`). Missing folders are not created. Every failed
// step is an error.
Result<Nothing, ExportError> save_export(const std::string& path, const std::string& content);

// Opens the file with the application the desktop associates with it,
// without waiting for that application.
Result<Nothing, ExportError> open_file(const std::string& path);

}  // namespace norvane::exporting
