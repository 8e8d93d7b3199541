/*
 * Writes an HTML fragment for a node's children by walking the tree depth-first with an explicit
 * stack instead of recursion, so a deep tree uses heap rather than call stack. Each element gets a
 * start tag with escaped attributes, then its children (a template's come from its contents), then
 * an end tag once its frame runs out of children. Void elements get only a start tag. Text,
 * comments and doctypes are written where they stand, and text is escaped unless its parent is one
 * of the listed raw-text HTML elements.
 */
#include "article/dom/serialize.h"

#include <array>
#include <string_view>
#include <vector>

namespace norvane::article::dom {
namespace {

constexpr std::array<std::string_view, 18> kVoidElements = {
    "area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr",
    "img", "input", "keygen", "link", "meta", "param", "source", "track", "wbr"};

// Parents whose text children are written as they are (noscript because
// scripting is on).
constexpr std::array<std::string_view, 8> kRawTextParents = {
    "style", "script", "xmp", "iframe", "noembed", "noframes", "plaintext", "noscript"};

// Only HTML-namespace elements match, so an SVG element named "style" does not count; a null node
// gives false.
template <size_t N>
bool is_html_one_of(const Node* node, const std::array<std::string_view, N>& names) {
  if (node == nullptr || node->kind != NodeKind::element || node->ns != Namespace::html) return false;
  for (std::string_view name : names) {
    if (node->local_name == name) return true;
  }
  return false;
}

// Escapes "&", no-break space, and either the quote (attribute values) or
// nothing more; "<" and ">" are escaped in both modes, as the standard now
// asks for attribute values too.
void escape(std::string_view text, bool attribute_mode, std::string& out) {
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"':
        if (attribute_mode) {
          out += "&quot;";
        } else {
          out += c;
        }
        break;
      // The bytes C2 A0 are the UTF-8 encoding of U+00A0. Only that pair becomes "&nbsp;", and the
      // index skips its second byte; a C2 followed by anything else is copied, and the next byte
      // is handled on the next turn.
      case '\xC2':
        if (i + 1 < text.size() && text[i + 1] == '\xA0') {
          out += "&nbsp;";
          ++i;
        } else {
          out += c;
        }
        break;
      default: out += c;
    }
  }
}

// Example: an attribute in the xlink namespace named "href" is written "xlink:href"; one in the
// xmlns namespace named "xmlns" is written bare, and any other name there gets "xmlns:".
void write_attribute_name(const Attribute& attribute, std::string& out) {
  switch (attribute.ns) {
    case AttributeNamespace::xml: out += "xml:"; break;
    case AttributeNamespace::xlink: out += "xlink:"; break;
    case AttributeNamespace::xmlns:
      if (attribute.local_name != "xmlns") out += "xmlns:";
      break;
    case AttributeNamespace::none: break;
  }
  out += attribute.local_name;
}

// Values are always double-quoted, which is why attribute mode escapes the double quote; the tag
// name is written as stored.
void write_start_tag(const Node* element, std::string& out) {
  out += '<';
  out += element->local_name;
  for (const Attribute& attribute : element->attributes) {
    out += ' ';
    write_attribute_name(attribute, out);
    out += "=\"";
    escape(attribute.value, true, out);
    out += '"';
  }
  out += '>';
}

void write_leaf(const Node* node, std::string& out) {
  switch (node->kind) {
    case NodeKind::text:
      if (is_html_one_of(node->parent, kRawTextParents)) {
        out += node->data;
      } else {
        escape(node->data, false, out);
      }
      break;
    case NodeKind::comment:
      // Comment and doctype data are copied without any escaping.
      out += "<!--";
      out += node->data;
      out += "-->";
      break;
    case NodeKind::doctype:
      out += "<!DOCTYPE ";
      out += node->data;
      out += '>';
      break;
    default: break;
  }
}

// The nodes whose children a template's element writes: its contents.
const Node* content_holder(const Node* element) {
  return element->template_content != nullptr ? element->template_content : element;
}

}  // namespace

void serialize_children(const Node* node, std::string& out) {
  // One frame per open element: the element whose end tag closes the frame, the node whose
  // children are read, and the index of the next child.
  struct Frame {
    const Node* element;  // null for the node itself, whose tags are not written
    const Node* holder;
    size_t index;
  };
  std::vector<Frame> stack{{nullptr, content_holder(node), 0}};
  while (!stack.empty()) {
    // The reference is taken afresh each turn because the push_back below may move the frames.
    Frame& frame = stack.back();
    // Past the last child, the element's end tag is written (none for the starting node) and the
    // frame is popped, so end tags come out in the reverse order of opening.
    if (frame.index == frame.holder->children.size()) {
      if (frame.element != nullptr) {
        out += "</";
        out += frame.element->local_name;
        out += '>';
      }
      stack.pop_back();
      continue;
    }
    const Node* child = frame.holder->children[frame.index++];
    if (child->kind != NodeKind::element) {
      write_leaf(child, out);
      continue;
    }
    write_start_tag(child, out);
    // A void element gets no frame, so no end tag and none of its children are written even if the
    // tree gives it some.
    if (is_html_one_of(child, kVoidElements)) continue;
    // The parent's index has already moved on, so the parent resumes at the next sibling once this
    // frame is popped.
    stack.push_back({child, content_holder(child), 0});
  }
}

}  // namespace norvane::article::dom
