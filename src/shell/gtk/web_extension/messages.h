#pragma once
// The messages the shell and its web-process extension exchange.

namespace norvane::shell::gtk {

// Asks the web process to give back what closed documents left: memory goes
// back long before the engine's own timers would free it. Its parameter, a
// boolean, asks for a deep release: the engine's compiled code and the style
// caches, which the next opening builds again, go too. The
// extension answers once done, with a message of the same name whose
// boolean says whether the engine's own release ran (false: only a
// collection, in an engine that exports no release).
inline constexpr const char* kReleaseMemoryMessage = "release-memory";

}  // namespace norvane::shell::gtk
