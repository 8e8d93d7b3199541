#pragma once
// The messages the shell and its web-process extension exchange.

namespace norvane::shell::gtk {

// Asks the web process to give back what closed documents left: memory goes
// back long before the engine's own timers would free it. Its parameter, a
// boolean, says whether no document is open any more: then the engine's
// compiled code and the caches a document in use would refill go too. The
// extension answers once done, with a message of the same name whose
// boolean says whether the engine's own release ran (false: only a
// collection, in an engine that exports no release).
inline constexpr const char* kReleaseMemoryMessage = "release-memory";

}  // namespace norvane::shell::gtk
