#pragma once
// Queries over the document tree shared by the scoring and the cleaning.
// Each walks the subtree again on every call, without recursion, so that
// no page depth can exhaust the stack.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "article/dom/node.h"

namespace norvane::article::dom {

// The sum of the trimmed text lengths, in characters, of the text reached
// through element children; the node's own text does not count.
size_t text_length(const Node* node);

// Appends the trimmed texts reached through element children, in document
// order, without separators.
void deep_text(const Node* node, std::string& out);

// The element's tag, or none for a node that is no element.
std::optional<std::string_view> element_tag(const Node* node);

// The value of the first attribute whose local name is `name`.
std::optional<std::string_view> attribute_in_list(std::string_view name,
                                                  const std::vector<Attribute>& attributes);

std::optional<std::string_view> attribute_value(const Node* node, std::string_view name);

// True when some descendant element's tag is one of `tags`.
bool has_descendant_tag(const Node* node, const std::vector<std::string_view>& tags);

// Appends every descendant element tagged `tag`, in document order.
void collect_descendants(Node* node, std::string_view tag, std::vector<Node*>& out);

// Direct text children whose trimmed text is at least 20 bytes long.
size_t long_text_child_count(const Node* node);

void remove_attribute(std::vector<Attribute>& attributes, std::string_view name);

void set_attribute(Node* node, std::string_view name, std::string value);

// Calls `visit` on every descendant node in document order (each before its
// descendants), never on the node itself, with an explicit stack so that no
// depth can exhaust the call stack. Stops, answering false, as soon as
// `visit` answers false.
template <typename Visit>
bool walk_descendants(const Node* node, Visit&& visit) {
  std::vector<std::pair<const Node*, size_t>> stack{{node, 0}};
  while (!stack.empty()) {
    auto& [parent, index] = stack.back();
    if (index == parent->children.size()) {
      stack.pop_back();
      continue;
    }
    const Node* child = parent->children[index++];
    if (!visit(child)) return false;
    if (!child->children.empty()) stack.emplace_back(child, 0);
  }
  return true;
}

// Calls `visit` on every descendant element in document order (each before
// its descendants), never on the node itself.
template <typename Visit>
void for_each_descendant_element(const Node* node, Visit&& visit) {
  walk_descendants(node, [&](const Node* child) {
    if (child->kind == NodeKind::element) visit(child);
    return true;
  });
}

}  // namespace norvane::article::dom
