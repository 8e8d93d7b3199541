/*
 * Runs a command body on the given executor and carries its reply, or the message of a thrown
 * std::exception, back to the main loop before calling `respond`.
 */
#include "lib/later_answer.h"

#include <exception>
#include <utility>

#include <asio/post.hpp>

#include "lib/runtime.h"

namespace norvane {

void answer_later(const asio::any_io_executor& where, std::function<CommandReply()> work, Respond respond) {
  asio::post(where, [work = std::move(work), respond = std::move(respond)]() mutable {
    CommandReply reply;
    try {
      reply = work();
    } catch (const std::exception& error) {
      reply = failure(error.what());
    }
    // Both the reply and `respond` move into the main-loop task, so the worker keeps neither.
    post_to_main([reply = std::move(reply), respond = std::move(respond)]() mutable { respond(std::move(reply)); });
  });
}

}  // namespace norvane
