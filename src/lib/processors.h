#pragma once
// How much work the machine lets this process run at once.

namespace norvane {

// The processors this process may run on, which a container or a caller's
// affinity may make fewer than the machine has.
unsigned usable_processors();

}  // namespace norvane
