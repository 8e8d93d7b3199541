#pragma once
// GTK, WebKit and JavaScriptCore are used from the main thread only: none of
// them is thread-safe, and a reference to one of their objects released on
// another thread (the last copy of a reply callback dropped by a worker) can
// tear down engine state under the main loop's feet.

#include <source_location>

namespace norvane::shell {

// True on the process's first thread, the one that runs the event loop.
bool on_main_thread();

#ifdef NORVANE_CHECKED
// The checked program ends here, naming the caller, when called off the main
// thread.
void assert_main_thread(std::source_location caller = std::source_location::current());
#else
// The optimised program checks nothing.
inline void assert_main_thread(std::source_location = std::source_location::current()) {}
#endif

}  // namespace norvane::shell
