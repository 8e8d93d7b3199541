#pragma once
// The mutable document tree the article extraction works on. Nodes live in
// their document's arena and are handled by pointer: every holder (the tree,
// the candidate table, a walk) sees the same node, and detaching a node only
// unlinks it, so nothing is freed before the document goes.

#include <deque>
#include <string>
#include <vector>

namespace norvane::article::dom {

enum class NodeKind { document, doctype, element, text, comment, fragment };

enum class Namespace { html, svg, mathml };

// Attribute namespaces that the parser gives prefixes to ("xlink:href").
enum class AttributeNamespace { none, xlink, xml, xmlns };

struct Attribute {
  AttributeNamespace ns = AttributeNamespace::none;
  std::string local_name;
  std::string value;
};

class Document;

struct Node {
  NodeKind kind = NodeKind::document;
  Document* owner = nullptr;
  Node* parent = nullptr;
  std::vector<Node*> children;

  // Elements: the local name as the parser gives it (SVG names keep their
  // case), the tag (the local name lower-cased), and the attributes in order.
  Namespace ns = Namespace::html;
  std::string local_name;
  std::string tag;
  std::vector<Attribute> attributes;
  // A template's contents live apart from its children, as in the DOM.
  Node* template_content = nullptr;

  // Text and comments: their data. A doctype: its name.
  std::string data;
};

class Document {
 public:
  Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  Node* root() { return root_; }
  const Node* root() const { return root_; }

  Node* create(NodeKind kind);
  Node* create_element(Namespace ns, std::string local_name);
  Node* create_text(std::string data);

 private:
  std::deque<Node> arena_;
  Node* root_;
};

// Appends `child` (which has no parent) as the last child of `parent`.
void append_child(Node* parent, Node* child);

// Inserts `child` (which has no parent) among `parent`'s children at `index`.
void insert_child(Node* parent, size_t index, Node* child);

// Unlinks every child whose flag is set, keeping the others in order.
void detach_children(Node* parent, const std::vector<bool>& detach);

bool is_element(const Node* node);

}  // namespace norvane::article::dom
