#pragma once
// The dialog plugin's "message" call: a message to show, or a question with
// buttons of the page's own.

#include <string>
#include <vector>

#include "lib/command_args.h"
#include "lib/result.h"

namespace norvane::shell {

inline constexpr size_t kFewestQuestionButtons = 2;
inline constexpr size_t kMostQuestionButtons = 3;

struct MessageRequest {
  std::string message;
  // Button labels in the order shown, GTK mnemonics ("_S") allowed; empty
  // for a plain message with an OK button.
  std::vector<std::string> buttons;
};

// Reads {message, buttons?}; fails with the call's error text when the
// message is missing or the buttons are not a list of two or three texts.
Result<MessageRequest, std::string> read_message_request(const Payload& payload);

}  // namespace norvane::shell
