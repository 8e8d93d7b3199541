/*
 * Creates nodes in the document's arena and links them into the tree: create gives each node its
 * owner, and the tree helpers only rewire parent and children pointers, so a detached node stays
 * alive until its document goes.
 */
#include "article/dom/node.h"

#include "article/dom/text.h"

namespace norvane::article::dom {

Document::Document() : root_(create(NodeKind::document)) {}

Node* Document::create(NodeKind kind) {
  // A deque keeps the addresses of nodes already made when it grows, so the pointers handed out
  // earlier stay valid.
  Node& node = arena_.emplace_back();
  node.kind = kind;
  node.owner = this;
  return &node;
}

Node* Document::create_element(Namespace ns, std::string local_name) {
  Node* node = create(NodeKind::element);
  node->ns = ns;
  // The tag is derived before local_name is moved from; reversing these two lines would lower-case
  // an emptied string.
  node->tag = lower_case(local_name);
  node->local_name = std::move(local_name);
  return node;
}

Node* Document::create_text(std::string data) {
  Node* node = create(NodeKind::text);
  node->data = std::move(data);
  return node;
}

void append_child(Node* parent, Node* child) {
  child->parent = parent;
  parent->children.push_back(child);
}

void insert_child(Node* parent, size_t index, Node* child) {
  child->parent = parent;
  parent->children.insert(parent->children.begin() + static_cast<std::ptrdiff_t>(index), child);
}

// Compacts in place in one pass, and children past the end of detach are kept. Flags {false, true}
// over children A, B, C leave A, C.
void detach_children(Node* parent, const std::vector<bool>& detach) {
  size_t kept = 0;
  for (size_t i = 0; i < parent->children.size(); ++i) {
    Node* child = parent->children[i];
    if (i < detach.size() && detach[i]) {
      child->parent = nullptr;
    } else {
      parent->children[kept++] = child;
    }
  }
  parent->children.resize(kept);
}

bool is_element(const Node* node) { return node->kind == NodeKind::element; }

}  // namespace norvane::article::dom
