#pragma once
// How a request's address becomes the table keys it is looked up under.

#include <string>
#include <string_view>

namespace norvane::shell {

// The address after the origin reduced to a file path: query and fragment
// cut, one trailing "/" dropped, percent-escapes decoded (bytes that are not
// UTF-8 become U+FFFD), one leading "/" dropped; "index.html" when nothing
// is left.
std::string requested_file(std::string_view request_path);

// The table key of a path: "/" followed by its components joined with "/".
// "\" separates like "/", empty components vanish, and "." and ".." stay as
// they are, so no request can climb out of the table's root.
std::string asset_key(std::string_view path);

}  // namespace norvane::shell
