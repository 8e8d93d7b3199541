#pragma once
// The HTML Standard's serialization of a node's children (an HTML fragment),
// with the scripting flag set.

#include <string>

#include "article/dom/node.h"

namespace norvane::article::dom {

// Appends the serialization of `node`'s children to `out`. A template is
// written with its contents.
void serialize_children(const Node* node, std::string& out);

}  // namespace norvane::article::dom
