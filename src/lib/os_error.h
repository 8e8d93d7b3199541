#pragma once

#include <string>

namespace norvane {

// The system's message for an error number, as the interface shows it:
// "No such file or directory (os error 2)".
std::string os_error_text(int error_number);

}  // namespace norvane
