#pragma once
// GTK, WebKit and JavaScriptCore are used from the main thread only: none of
// them is thread-safe, and a reference to one of their objects released on
// another thread (the last copy of a reply callback dropped by a worker) can
// tear down engine state under the main loop's feet.

#include <memory>
#include <source_location>

#include "lib/runtime.h"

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

// Owns `made` through a pointer whose last release, on whichever thread it
// happens, deletes it on the main loop: for what holds the engine's objects,
// so a copy a worker happens to drop last cannot tear them down there.
template <typename T>
std::shared_ptr<T> released_on_main(T* made) {
  return std::shared_ptr<T>(made, [](T* held) {
    if (on_main_thread()) delete held;
    else post_to_main([held] { delete held; });
  });
}

}  // namespace norvane::shell
