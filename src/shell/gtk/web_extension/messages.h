#pragma once
// The messages the shell and its web-process extension exchange.

namespace norvane::shell::gtk {

// Asks the web process to give back what closed documents left: memory goes
// back long before the engine's own timers would free it. Its parameter, a
// boolean, asks for a deep release: the engine's caches and compiled code,
// which the next opening builds again, go too; otherwise a collection. The
// extension answers once done, with a message of the same name whose boolean
// says whether the release ran as asked (false: a deep one asked of an
// engine that exports no release, which only collected).
inline constexpr const char* kReleaseMemoryMessage = "release-memory";

}  // namespace norvane::shell::gtk
