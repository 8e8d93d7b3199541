#pragma once
// A command answered from the async runtime: the work runs on a thread of
// the pool and its reply goes back to the main loop.

#include <functional>

#include <asio/any_io_executor.hpp>

#include "lib/command_call.h"

namespace norvane {

// Runs `work` on `where` and answers its reply, or the text of what it
// threw, from the main loop. `respond` holds the page's reply object, which
// only the main loop may release: it is taken by value and moved on with the
// reply, so no copy is left with the worker to be released there whenever
// the main loop answers before the worker has returned.
void answer_later(const asio::any_io_executor& where, std::function<CommandReply()> work, Respond respond);

}  // namespace norvane
