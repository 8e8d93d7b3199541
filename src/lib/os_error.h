#pragma once

#include <string>
#include <string_view>

namespace norvane {

// The system's message for an error number, as the interface shows it:
// "No such file or directory (os error 2)".
std::string os_error_text(int error_number);

// A path text is passed to the system unchanged, but a NUL byte would cut
// it short there and name another file: such a path is refused with this.
constexpr std::string_view kNulInPath = "file name contained an unexpected NUL byte";

}  // namespace norvane
