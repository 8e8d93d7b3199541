#include "markdown/markdown_html.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "markdown/render_estimate.h"
#include "markdown/render_memory.h"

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

// Puts raw HTML before the node; false when its parent cannot hold it or
// the memory ran out.
bool insert_raw_before(RenderMemory& memory, cmark_node* node, const std::string& html) {
  cmark_node* raw = nullptr;
  if (!memory.run([&] {
        raw = cmark_node_new_with_mem(CMARK_NODE_HTML_INLINE, memory.allocator());
        cmark_node_set_literal(raw, html.c_str());
      })) {
    return false;
  }
  if (cmark_node_insert_before(node, raw)) return true;
  cmark_node_free(raw);
  return false;
}

// Images and links get our own address escaping: the renderer's would
// encode characters such as "^" that addresses keep.
void rewrite_image(RenderMemory& memory, cmark_node* image) {
  std::string html = "<img src=\"" + escape_address(text_of(cmark_node_get_url(image))) + "\" alt=\"";
  append_plain_text(html, image);
  html += '"';
  append_title(html, image);
  html += " />";
  if (insert_raw_before(memory, image, html)) cmark_node_free(image);
}

void rewrite_link(RenderMemory& memory, cmark_node* link) {
  std::string open = "<a href=\"" + escape_address(text_of(cmark_node_get_url(link))) + "\"";
  append_title(open, link);
  open += '>';
  // Where the parent takes no raw HTML the renderer's own link stays.
  if (!insert_raw_before(memory, link, open)) return;
  while (cmark_node* child = cmark_node_first_child(link)) {
    if (!cmark_node_insert_before(link, child)) break;
  }
  insert_raw_before(memory, link, "</a>");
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
// Nothing when the memory ran out.
std::optional<std::string> footnote_label(RenderMemory& memory, cmark_node* node) {
  char* markdown = nullptr;
  if (!memory.run([&] { markdown = cmark_render_commonmark(node, CMARK_OPT_DEFAULT, 0); })) return std::nullopt;
  const std::string_view text(markdown);
  std::string label;
  if (const auto start = text.find("[^"); start != std::string_view::npos) {
    const auto end = text.find(']', start + 2);
    label = text.substr(start + 2, end == std::string_view::npos ? std::string_view::npos : end - start - 2);
  }
  memory.allocator()->free(markdown);
  return label;
}

void rewrite_footnote_reference(RenderMemory& memory, cmark_node* reference, FootnoteNumbers& numbers) {
  const auto label = footnote_label(memory, reference);
  if (!label) return;
  std::string html = "<sup class=\"footnote-reference\"><a href=\"#" + escape_address(*label) + "\">";
  html += std::to_string(numbers.of(*label)) + "</a></sup>";
  if (insert_raw_before(memory, reference, html)) cmark_node_free(reference);
}

// A definition becomes a block of its own that holds the definition's
// content, without the renderer's back-references.
void rewrite_footnote_definition(RenderMemory& memory, cmark_node* definition, FootnoteNumbers& numbers) {
  const auto label = footnote_label(memory, definition);
  if (!label) return;
  std::string open = "<div class=\"footnote-definition\" id=\"";
  append_escaped_html(open, *label);
  open += "\"><sup class=\"footnote-definition-label\">" + std::to_string(numbers.of(*label)) + "</sup>";
  cmark_node* block = nullptr;
  if (!memory.run([&] {
        block = cmark_node_new_with_mem(CMARK_NODE_CUSTOM_BLOCK, memory.allocator());
        cmark_node_set_on_enter(block, open.c_str());
        cmark_node_set_on_exit(block, "</div>");
      })) {
    return;
  }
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
// inside an image is collected. Stops once the memory runs out.
void rewrite_tree(RenderMemory& memory, cmark_node* document) {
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
  const auto each = [&memory](const std::vector<cmark_node*>& nodes, const auto& rewrite) {
    for (size_t i = 0; i < nodes.size() && !memory.exhausted(); ++i) rewrite(nodes[i]);
  };
  each(references, [&](cmark_node* node) { rewrite_footnote_reference(memory, node, numbers); });
  each(definitions, [&](cmark_node* node) { rewrite_footnote_definition(memory, node, numbers); });
  each(images, [&](cmark_node* node) { rewrite_image(memory, node); });
  each(links, [&](cmark_node* node) { rewrite_link(memory, node); });
}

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

Result<std::string, RenderRefused> render_markdown_within(std::string_view markdown, size_t memory_limit) {
  static std::once_flag registered;
  std::call_once(registered, cmark_gfm_core_extensions_ensure_registered);

  // Everything the library allocates is this memory's, and goes with it.
  RenderMemory memory(memory_limit);
  const RenderRefused refused{0, memory_limit};
  cmark_parser* parser = nullptr;
  cmark_node* document = nullptr;
  if (!memory.run([&] {
        parser = cmark_parser_new_with_mem(kOptions, memory.allocator());
        for (const char* name : kExtensions) cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension(name));
        cmark_parser_feed(parser, markdown.data(), markdown.size());
        document = cmark_parser_finish(parser);
      })) {
    return fail(refused);
  }
  rewrite_tree(memory, document);
  char* html = nullptr;
  if (memory.exhausted() ||
      !memory.run([&] { html = cmark_render_html(document, kOptions, cmark_parser_get_syntax_extensions(parser)); })) {
    return fail(refused);
  }
  // The tree goes before the output is copied out, so the two never add up.
  cmark_node_free(document);
  cmark_parser_free(parser);
  std::string body(html);
  memory.allocator()->free(html);
  return body;
}

Result<std::string, RenderRefused> render_markdown(std::string_view markdown, size_t memory_limit) {
  const size_t needed = render_memory_estimate(markdown);
  if (needed > memory_limit) return fail(RenderRefused{needed, memory_limit});
  return render_markdown_within(markdown, memory_limit);
}

}  // namespace norvane::markdown
