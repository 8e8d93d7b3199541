#pragma once
// The async runtime: work that can take long (folder walks, archives, big
// files, the network) runs on a pool of threads, and what it produces for
// the page is handed back to the main loop, so the window never waits.

#include <functional>

#include <asio/io_context.hpp>

namespace norvane {

// The pool's context, created with its threads on first use and kept for
// the life of the process. Servers and coroutines run on it as well.
asio::io_context& runtime();

// Installed by the window's backend before its loop starts: hands a task to
// the main loop from any thread.
using MainPoster = std::function<void(std::function<void()>)>;
void set_main_poster(MainPoster poster);

// Runs `task` on the main loop; without a backend (headless tests and
// benchmarks) it runs at once on the calling thread.
void post_to_main(std::function<void()> task);

}  // namespace norvane
