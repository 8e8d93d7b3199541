#pragma once
// The process's limit on open descriptors: sockets, files, pipes and the web
// view's shared memory all draw on it.

#include <cstddef>

namespace norvane {

// Raises the soft limit to the hard limit. The common soft default (1,024)
// is far below what the system allows, and running out of descriptors
// breaks the web view as well as the clip endpoint.
void raise_descriptor_limit();

// The soft limit in force: how many descriptors the process may hold.
size_t descriptor_limit();

}  // namespace norvane
