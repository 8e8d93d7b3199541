#include "markdown/markdown_html.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace norvane::markdown {
namespace {

constexpr int kOptions = CMARK_OPT_UNSAFE | CMARK_OPT_FOOTNOTES;
constexpr const char* kExtensions[] = {"table", "strikethrough", "tasklist"};

bool address_byte_kept(unsigned char byte) {
  if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')) return true;
  switch (byte) {
    case '!': case '#': case '$': case '%': case '(': case ')': case '*': case '+': case ',': case '-':
    case '.': case '/': case ':': case ';': case '=': case '?': case '@': case '^': case '_': case '~':
      return true;
    default:
      return false;
  }
}

void append_escaped_html(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
}

std::string_view text_of(const char* text) { return text ? std::string_view(text) : std::string_view(); }

// The image's alt text: the plain text of its children, breaks as blanks.
// Inline nodes can nest as deep as a document's delimiters go, so the walk
// is the library's iterator rather than recursion.
void append_plain_text(std::string& out, cmark_node* node) {
  cmark_iter* iter = cmark_iter_new(node);
  for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
    if (event != CMARK_EVENT_ENTER) continue;
    cmark_node* current = cmark_iter_get_node(iter);
    switch (cmark_node_get_type(current)) {
      case CMARK_NODE_TEXT:
      case CMARK_NODE_CODE:
      case CMARK_NODE_HTML_INLINE:
        append_escaped_html(out, text_of(cmark_node_get_literal(current)));
        break;
      case CMARK_NODE_SOFTBREAK:
      case CMARK_NODE_LINEBREAK:
        out += ' ';
        break;
      default:
        break;
    }
  }
  cmark_iter_free(iter);
}

void append_title(std::string& out, cmark_node* node) {
  const auto title = text_of(cmark_node_get_title(node));
  if (title.empty()) return;
  out += " title=\"";
  append_escaped_html(out, title);
  out += '"';
}

// Puts raw HTML before the node; false when its parent cannot hold it.
bool insert_raw_before(cmark_node* node, const std::string& html) {
  cmark_node* raw = cmark_node_new(CMARK_NODE_HTML_INLINE);
  cmark_node_set_literal(raw, html.c_str());
  if (cmark_node_insert_before(node, raw)) return true;
  cmark_node_free(raw);
  return false;
}

// Images and links get our own address escaping: the renderer's would
// encode characters such as "^" that addresses keep.
void rewrite_image(cmark_node* image) {
  std::string html = "<img src=\"" + escape_address(text_of(cmark_node_get_url(image))) + "\" alt=\"";
  append_plain_text(html, image);
  html += '"';
  append_title(html, image);
  html += " />";
  if (insert_raw_before(image, html)) cmark_node_free(image);
}

void rewrite_link(cmark_node* link) {
  std::string open = "<a href=\"" + escape_address(text_of(cmark_node_get_url(link))) + "\"";
  append_title(open, link);
  open += '>';
  // Where the parent takes no raw HTML the renderer's own link stays.
  if (!insert_raw_before(link, open)) return;
  while (cmark_node* child = cmark_node_first_child(link)) {
    if (!cmark_node_insert_before(link, child)) break;
  }
  insert_raw_before(link, "</a>");
  cmark_node_free(link);
}

// Footnotes are numbered by their first reference, and the number stays
// with the label for every later reference and for the definition.
class FootnoteNumbers {
 public:
  int of(const std::string& label) { return numbers_.try_emplace(label, static_cast<int>(numbers_.size()) + 1).first->second; }

 private:
  std::map<std::string, int> numbers_;
};

// The label as written. The library keeps it where its interface does not
// reach and puts the number in its place, but its Markdown writer gives
// it back: "[^label]" for a reference, "[^label]:" opening a definition.
std::string footnote_label(cmark_node* node) {
  char* markdown = cmark_render_commonmark(node, CMARK_OPT_DEFAULT, 0);
  const std::string_view text(markdown);
  std::string label;
  if (const auto start = text.find("[^"); start != std::string_view::npos) {
    const auto end = text.find(']', start + 2);
    label = text.substr(start + 2, end == std::string_view::npos ? std::string_view::npos : end - start - 2);
  }
  std::free(markdown);
  return label;
}

void rewrite_footnote_reference(cmark_node* reference, FootnoteNumbers& numbers) {
  const auto label = footnote_label(reference);
  std::string html = "<sup class=\"footnote-reference\"><a href=\"#" + escape_address(label) + "\">";
  html += std::to_string(numbers.of(label)) + "</a></sup>";
  if (insert_raw_before(reference, html)) cmark_node_free(reference);
}

// A definition becomes a block of its own that holds the definition's
// content, without the renderer's back-references.
void rewrite_footnote_definition(cmark_node* definition, FootnoteNumbers& numbers) {
  const auto label = footnote_label(definition);
  std::string open = "<div class=\"footnote-definition\" id=\"";
  append_escaped_html(open, label);
  open += "\"><sup class=\"footnote-definition-label\">" + std::to_string(numbers.of(label)) + "</sup>";
  cmark_node* block = cmark_node_new(CMARK_NODE_CUSTOM_BLOCK);
  cmark_node_set_on_enter(block, open.c_str());
  cmark_node_set_on_exit(block, "</div>");
  if (!cmark_node_insert_before(definition, block)) {
    cmark_node_free(block);
    return;
  }
  while (cmark_node* child = cmark_node_first_child(definition)) {
    if (!cmark_node_append_child(block, child)) break;
  }
  cmark_node_free(definition);
}

// Collects the nodes to rewrite first, as the tree must not change under
// the iterator. An image's subtree only gives its alt text, so nothing
// inside an image is collected.
void rewrite_tree(cmark_node* document) {
  std::vector<cmark_node*> images, links, references, definitions;
  cmark_iter* iter = cmark_iter_new(document);
  cmark_node* open_image = nullptr;
  for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
    cmark_node* node = cmark_iter_get_node(iter);
    if (open_image) {
      if (node == open_image && event == CMARK_EVENT_EXIT) open_image = nullptr;
      continue;
    }
    if (event != CMARK_EVENT_ENTER) continue;
    switch (cmark_node_get_type(node)) {
      case CMARK_NODE_IMAGE: images.push_back(node); open_image = node; break;
      case CMARK_NODE_LINK: links.push_back(node); break;
      case CMARK_NODE_FOOTNOTE_REFERENCE: references.push_back(node); break;
      case CMARK_NODE_FOOTNOTE_DEFINITION: definitions.push_back(node); break;
      default: break;
    }
  }
  cmark_iter_free(iter);
  FootnoteNumbers numbers;
  for (auto* node : references) rewrite_footnote_reference(node, numbers);
  for (auto* node : definitions) rewrite_footnote_definition(node, numbers);
  for (auto* node : images) rewrite_image(node);
  for (auto* node : links) rewrite_link(node);
}

struct ParserDeleter {
  void operator()(cmark_parser* parser) const { cmark_parser_free(parser); }
};
struct NodeDeleter {
  void operator()(cmark_node* node) const { cmark_node_free(node); }
};

}  // namespace

std::string escape_address(std::string_view address) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(address.size());
  for (char c : address) {
    const auto byte = static_cast<unsigned char>(c);
    if (address_byte_kept(byte)) out += c;
    else if (c == '&') out += "&amp;";
    else if (c == '\'') out += "&#x27;";
    else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

std::string render_markdown(std::string_view markdown) {
  static std::once_flag registered;
  std::call_once(registered, cmark_gfm_core_extensions_ensure_registered);

  std::unique_ptr<cmark_parser, ParserDeleter> parser(cmark_parser_new(kOptions));
  for (const char* name : kExtensions) cmark_parser_attach_syntax_extension(parser.get(), cmark_find_syntax_extension(name));
  cmark_parser_feed(parser.get(), markdown.data(), markdown.size());
  std::unique_ptr<cmark_node, NodeDeleter> document(cmark_parser_finish(parser.get()));
  rewrite_tree(document.get());

  char* html = cmark_render_html(document.get(), kOptions, cmark_parser_get_syntax_extensions(parser.get()));
  std::string body(html);
  std::free(html);
  return body;
}

}  // namespace norvane::markdown
