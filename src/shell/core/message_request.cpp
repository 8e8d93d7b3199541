/*
 * Turns a "message" call's payload into a MessageRequest: it reads the text and, only for a
 * question, the button labels, then checks their count so the dialog gets two or three buttons.
 */
#include "shell/core/message_request.h"

#include <fmt/format.h>

namespace norvane::shell {

Result<MessageRequest, std::string> read_message_request(const Payload& payload) {
  ArgReader args("message", payload);
  MessageRequest request;
  request.message = args.text("message");
  const auto buttons = payload.member("buttons");
  // A missing or null buttons member means a plain message, whose empty list skips the count
  // check.
  const bool asks = buttons && *buttons != "null";
  if (asks) request.buttons = args.text_list("buttons");
  if (args.failure()) return fail(*args.failure());
  const auto count = request.buttons.size();
  if (asks && (count < kFewestQuestionButtons || count > kMostQuestionButtons)) {
    return fail(fmt::format("invalid args `buttons` for command `message`: expected {} to {} labels, got {}",
                            kFewestQuestionButtons, kMostQuestionButtons, count));
  }
  return request;
}

}  // namespace norvane::shell
