/*
 * Answers read-only questions about a node's subtree and edits element attributes in place. Each
 * query goes through walk_descendants or for_each_descendant_element from the header, so the walk
 * uses an explicit stack rather than recursion. Text values are trimmed before they are counted or
 * appended.
 */
#include "article/dom/queries.h"

#include <algorithm>

#include "article/dom/text.h"

namespace norvane::article::dom {
namespace {

// Calls `visit` on every text node reached through element children, in
// document order.
template <typename Visit>
void for_each_text(const Node* node, Visit&& visit) {
  // All direct text children come first, ahead of any text inside child elements. After them come
  // the text children of each descendant element, in the walk's order.
  for (const Node* child : node->children) {
    if (child->kind == NodeKind::text) visit(child);
  }
  for_each_descendant_element(node, [&](const Node* element) {
    for (const Node* child : element->children) {
      if (child->kind == NodeKind::text) visit(child);
    }
  });
}

}  // namespace

size_t text_length(const Node* node) {
  size_t length = 0;
  // Counts characters of the trimmed text, so a text node holding only whitespace adds zero.
  for_each_text(node, [&](const Node* text) { length += char_count(trimmed(text->data)); });
  return length;
}

void deep_text(const Node* node, std::string& out) {
  // Document order matters here, so texts are appended as the walk meets them.
  walk_descendants(node, [&](const Node* child) {
    // The walk also reaches direct text children. Texts "a" and "b" join as "ab".
    if (child->kind == NodeKind::text) out += trimmed(child->data);
    return true;
  });
}

std::optional<std::string_view> element_tag(const Node* node) {
  if (node->kind != NodeKind::element) return std::nullopt;
  return std::string_view(node->tag);
}

std::optional<std::string_view> attribute_in_list(std::string_view name,
                                                  const std::vector<Attribute>& attributes) {
  for (const Attribute& attribute : attributes) {
    if (attribute.local_name == name) return std::string_view(attribute.value);
  }
  return std::nullopt;
}

std::optional<std::string_view> attribute_value(const Node* node, std::string_view name) {
  if (node->kind != NodeKind::element) return std::nullopt;
  return attribute_in_list(name, node->attributes);
}

bool has_descendant_tag(const Node* node, const std::vector<std::string_view>& tags) {
  // The walk answers false only when visit stopped at an element whose tag is listed. Negating it
  // gives true exactly then, and the walk ends at the first match.
  return !walk_descendants(node, [&](const Node* child) {
    return child->kind != NodeKind::element || std::find(tags.begin(), tags.end(), child->tag) == tags.end();
  });
}

void collect_descendants(Node* node, std::string_view tag, std::vector<Node*>& out) {
  for_each_descendant_element(node, [&](const Node* element) {
    // The walk passes out const pointers, but these nodes belong to the non-const node passed in.
    if (element->tag == tag) out.push_back(const_cast<Node*>(element));
  });
}

size_t long_text_child_count(const Node* node) {
  size_t count = 0;
  for (const Node* child : node->children) {
    // size() counts bytes, unlike the char_count used by text_length.
    if (child->kind == NodeKind::text && trimmed(child->data).size() >= 20) ++count;
  }
  return count;
}

void remove_attribute(std::vector<Attribute>& attributes, std::string_view name) {
  auto it = std::find_if(attributes.begin(), attributes.end(),
                         [&](const Attribute& attribute) { return attribute.local_name == name; });
  // Only the first attribute with that name is erased.
  if (it != attributes.end()) attributes.erase(it);
}

void set_attribute(Node* node, std::string_view name, std::string value) {
  // Only an existing attribute is overwritten. A missing name, or a node that is no element,
  // leaves the node unchanged.
  if (node->kind != NodeKind::element) return;
  for (Attribute& attribute : node->attributes) {
    if (attribute.local_name == name) {
      attribute.value = std::move(value);
      return;
    }
  }
}

}  // namespace norvane::article::dom
