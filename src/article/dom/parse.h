#pragma once
// Parsing a whole HTML page into the tree, as the HTML Standard's parser does
// with scripting enabled.

#include <memory>
#include <string_view>

#include "article/dom/node.h"

namespace norvane::article::dom {

// Parses UTF-8 bytes (a leading byte-order mark dropped, malformed sequences
// replaced by U+FFFD). The tree always has html, head and body elements.
std::unique_ptr<Document> parse_html(std::string_view bytes);

}  // namespace norvane::article::dom
