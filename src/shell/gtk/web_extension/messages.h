#pragma once
// The messages the shell sends to its web-process extension.

namespace norvane::shell::gtk {

// Asks the page's script engine for a collection now: memory that a closed
// large document left behind goes back long before the engine's own timers
// would collect it.
inline constexpr const char* kCollectGarbageMessage = "collect-garbage";

}  // namespace norvane::shell::gtk
