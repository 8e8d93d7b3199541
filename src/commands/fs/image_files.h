#pragma once
// Saving an image pasted or dropped into a document.

#include <string>
#include <string_view>

#include "files/fs_error.h"
#include "lib/result.h"

namespace norvane::fs {

// Writes the bytes to a new file at the path, creating missing parent
// folders. An existing file is never replaced: when the name is taken, the
// next free one of "<stem>-2<ext>", "<stem>-3<ext>", ... is used. Answers the
// path written, in the form it was given (relative paths stay relative to the
// working folder). A failed write leaves no file behind.
Result<std::string, files::FsError> save_image(const std::string& path, std::string_view data);

}  // namespace norvane::fs
