#include "article/dom/parse.h"

#include <gumbo.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "lib/utf8.h"

namespace norvane::article::dom {
namespace {

// gumbo's own freeing recurses once per level of the tree; its allocations
// go to an arena instead, dropped in one piece after the conversion.
class Arena {
 public:
  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  ~Arena() {
    for (void* block : blocks_) std::free(block);
  }

  void* allocate(size_t size) {
    size = (size + 15) & ~size_t{15};
    if (size > kBlockSize / 4) return own_block(size);
    if (used_ + size > kBlockSize || current_ == nullptr) {
      current_ = static_cast<char*>(own_block(kBlockSize));
      used_ = 0;
    }
    void* result = current_ + used_;
    used_ += size;
    return result;
  }

  static void* allocate_for(void* arena, size_t size) {
    return static_cast<Arena*>(arena)->allocate(size);
  }
  static void release(void*, void*) {}

 private:
  static constexpr size_t kBlockSize = size_t{1} << 20;

  void* own_block(size_t size) {
    void* block = std::malloc(size);
    if (block == nullptr) throw std::bad_alloc();
    blocks_.push_back(block);
    return block;
  }

  std::vector<void*> blocks_;
  char* current_ = nullptr;
  size_t used_ = 0;
};

struct Parse {
  Arena arena;
  GumboOutput* output = nullptr;
};

std::unique_ptr<Parse> run_gumbo(const std::string& source) {
  auto parse = std::make_unique<Parse>();
  GumboOptions options = kGumboDefaultOptions;
  options.allocator = &Arena::allocate_for;
  options.deallocator = &Arena::release;
  options.userdata = &parse->arena;
  // Recording errors costs time that grows with the square of the nesting.
  options.max_errors = 0;
  parse->output = gumbo_parse_with_options(&options, source.data(), source.size());
  return parse;
}

const GumboVector& children_of(const GumboNode* node) {
  return node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
}

bool is_gumbo_element(const GumboNode* node) {
  return node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE;
}

// Visits every element of gumbo's tree in document order, without recursion.
template <typename Visit>
void for_each_gumbo_element(const GumboNode* root, Visit&& visit) {
  std::vector<std::pair<const GumboNode*, unsigned>> stack{{root, 0}};
  while (!stack.empty()) {
    auto& [parent, index] = stack.back();
    const GumboVector& children = children_of(parent);
    if (index == children.length) {
      stack.pop_back();
      continue;
    }
    const auto* child = static_cast<const GumboNode*>(children.data[index++]);
    if (!is_gumbo_element(child)) continue;
    visit(child);
    stack.emplace_back(child, 0);
  }
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// ---- noscript with scripting enabled ----
//
// gumbo parses as if scripting were off: the content of a noscript is
// markup, and in the head a noscript admits only a few elements. With
// scripting on, its content is raw text up to the first "</noscript". The
// source is rewritten so that gumbo builds the scripting-on tree: such a
// noscript met in the head ("in head" mode) becomes a noframes, which the
// head takes as raw text; met anywhere else it becomes a noembed, which the
// body takes as raw text exactly as it would a noscript. Both names have the
// length of "noscript" (with a trailing space for noembed), so every offset
// stays, and the elements are named noscript again when converted. Which
// mode a noscript meets depends on the raw text of the earlier ones, so the
// decisions are checked against a new parse until they hold.

constexpr std::string_view kNoscript = "noscript";
constexpr int kMaxNoscriptRounds = 8;

struct NoscriptTag {
  size_t start = 0;       // offset of "<noscript"
  size_t tag_length = 0;  // length of the whole start tag
  bool in_head = false;
};

size_t offset_in(const std::string& source, const GumboStringPiece& piece) {
  return static_cast<size_t>(piece.data - source.data());
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The offset of the "</noscript" that ends raw text starting at `from`, or
// npos when the text runs to the end.
size_t raw_text_end(std::string_view source, size_t from) {
  constexpr std::string_view kEnd = "</noscript";
  for (size_t at = source.find("</", from); at != std::string_view::npos;
       at = source.find("</", at + 2)) {
    if (at + kEnd.size() >= source.size()) return std::string_view::npos;
    if (!equals_ignoring_ascii_case(source.substr(at, kEnd.size()), kEnd)) continue;
    char next = source[at + kEnd.size()];
    if (next == '\t' || next == '\n' || next == '\f' || next == '\r' || next == ' ' ||
        next == '/' || next == '>') {
      return at;
    }
  }
  return std::string_view::npos;
}

// Writes the decisions into a copy of the source; returns the start offsets
// actually rewritten (a noscript inside the raw text of an earlier one is
// text, not a tag).
std::string rewrite(const std::string& source, std::map<size_t, NoscriptTag>& decisions,
                    std::vector<size_t>& rewritten) {
  std::string out = source;
  size_t raw_until = 0;
  for (auto it = decisions.begin(); it != decisions.end();) {
    const NoscriptTag& tag = it->second;
    if (tag.start < raw_until) {
      it = decisions.erase(it);
      continue;
    }
    std::string_view open = tag.in_head ? "<noframes" : "<noembed ";
    std::string_view close = tag.in_head ? "</noframes" : "</noembed ";
    out.replace(tag.start, open.size(), open);
    size_t end = raw_text_end(source, tag.start + tag.tag_length);
    if (end == std::string::npos) {
      raw_until = source.size();
    } else {
      out.replace(end, close.size(), close);
      raw_until = end + close.size();
    }
    rewritten.push_back(tag.start);
    ++it;
  }
  return out;
}

const GumboNode* find_child(const GumboNode* parent, GumboTag tag) {
  const GumboVector& children = children_of(parent);
  for (unsigned i = 0; i < children.length; ++i) {
    const auto* child = static_cast<const GumboNode*>(children.data[i]);
    if (child->type == GUMBO_NODE_ELEMENT && child->v.element.tag == tag) return child;
  }
  return nullptr;
}

// Whether the noscript at `element`, as gumbo placed it, met the parser in
// the head. `guessed` is the element's current rewrite, if any.
bool met_in_head(const std::string& source, const GumboNode* element,
                 const std::optional<bool>& guessed) {
  const GumboNode* parent = element->parent;
  bool parent_is_head =
      parent->type == GUMBO_NODE_ELEMENT && parent->v.element.tag == GUMBO_TAG_HEAD;
  bool parent_is_body =
      parent->type == GUMBO_NODE_ELEMENT && parent->v.element.tag == GUMBO_TAG_BODY;
  size_t start = offset_in(source, element->v.element.original_tag);
  auto head_closed_before = [&](const GumboNode* head) {
    const GumboStringPiece& end = head->v.element.original_end_tag;
    return end.data != nullptr && end.length > 0 && offset_in(source, end) < start;
  };
  if (!guessed.has_value()) return parent_is_head;  // scripting off: only "in head" puts it there
  if (*guessed) return parent_is_head && !head_closed_before(parent);
  // A noembed met in the head closes it and opens the body for itself.
  if (!parent_is_body || !(parent->parse_flags & GUMBO_INSERTION_IMPLIED)) return false;
  if (parent->v.element.children.length == 0 || parent->v.element.children.data[0] != element) {
    return false;
  }
  const GumboNode* head = find_child(parent->parent, GUMBO_TAG_HEAD);
  return head != nullptr && !head_closed_before(head);
}

constexpr std::string_view kRawTextNames[] = {"script", "style", "textarea", "title", "xmp",
                                              "iframe", "noembed", "noframes", "plaintext"};

// Calls `visit(name, start, tag_length, closing)` for every tag of the
// source outside comments and raw text, names in ASCII lower case. The
// content of a noscript counts as raw text, as it does with scripting on.
template <typename Visit>
void for_each_tag(std::string_view source, Visit&& visit) {
  size_t at = 0;
  while ((at = source.find('<', at)) != std::string_view::npos) {
    if (source.compare(at, 4, "<!--") == 0) {
      size_t close = source.find("-->", at + 4);
      at = close == std::string_view::npos ? source.size() : close + 3;
      continue;
    }
    bool closing = at + 1 < source.size() && source[at + 1] == '/';
    size_t name_start = at + (closing ? 2 : 1);
    size_t name_end = name_start;
    while (name_end < source.size() && std::strchr("\t\n\f\r />", source[name_end]) == nullptr) {
      ++name_end;
    }
    std::string name = ascii_lower(source.substr(name_start, name_end - name_start));
    if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '!')) {
      ++at;
      continue;
    }
    // The tag ends at the first ">" outside quoted attribute values.
    size_t end = name_end;
    char quote = 0;
    for (; end < source.size(); ++end) {
      char c = source[end];
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if ((c == '"' || c == '\'') && source[end - 1] == '=') {
        quote = c;
      } else if (c == '>') {
        break;
      }
    }
    if (end == source.size()) break;
    size_t start = at;
    at = end + 1;
    visit(name, start, at - start, closing);
    if (closing) continue;
    if (name == kNoscript) {
      size_t raw_end = raw_text_end(source, at);
      at = raw_end == std::string_view::npos ? source.size() : raw_end;
    } else if (std::find(std::begin(kRawTextNames), std::end(kRawTextNames), name) !=
               std::end(kRawTextNames)) {
      for (size_t close = source.find("</", at); ; close = source.find("</", close + 2)) {
        if (close == std::string_view::npos) {
          at = source.size();
          break;
        }
        if (equals_ignoring_ascii_case(source.substr(close + 2, name.size()), name)) {
          at = close;
          break;
        }
      }
    }
  }
}

// A first guess at the noscript start tags and their modes from the bytes
// alone, so that most pages parse once: a noscript counts as met in the
// head until a tag that only the body takes (or "</head>") has been seen.
// The parse checks every guess; a wrong one costs another round.
std::map<size_t, NoscriptTag> guess_noscripts(std::string_view source) {
  static constexpr std::string_view kHeadTags[] = {"html", "head", "title", "meta", "link", "style",
                                                    "script", "base", "noscript", "template",
                                                    "noframes", "basefont", "bgsound", "!doctype"};
  std::map<size_t, NoscriptTag> guesses;
  bool in_head = true;
  for_each_tag(source, [&](const std::string& name, size_t start, size_t tag_length, bool closing) {
    if (closing) {
      if (name == "head" || name == "body") in_head = false;
    } else if (name == kNoscript) {
      guesses[start] = {start, tag_length, in_head};
    } else if (std::find(std::begin(kHeadTags), std::end(kHeadTags), name) == std::end(kHeadTags)) {
      in_head = false;
    }
  });
  return guesses;
}

// ---- elements gumbo treats otherwise than the standard ----
//
// gumbo predates search and dialog, which close an open p like every other
// block, and still knows isindex and menuitem, which the standard now parses
// as ordinary elements. Their tags are renamed in the source to a stand-in
// of the same length that gumbo parses the standard's way (hgroup is a
// block of the same kind; the others are names gumbo does not know), and
// the elements get their own names back when converted.

struct StandIn {
  std::string_view name;
  std::string_view stand_in;
};
constexpr StandIn kStandIns[] = {
    {"search", "hgroup"}, {"dialog", "hgroup"}, {"isindex", "x-isidx"}, {"menuitem", "x-menuit"}};

// Renames the tags in place; returns the original names by start offset.
std::map<size_t, std::string_view> rename_to_stand_ins(std::string& source) {
  std::map<size_t, std::string_view> renamed;
  for_each_tag(source, [&](const std::string& name, size_t start, size_t, bool closing) {
    for (const StandIn& entry : kStandIns) {
      if (name != entry.name) continue;
      source.replace(start + (closing ? 2 : 1), entry.stand_in.size(), entry.stand_in);
      if (!closing) renamed[start] = entry.name;
    }
  });
  return renamed;
}

struct Parsed {
  std::unique_ptr<Parse> parse;
  std::string source;
  std::vector<size_t> noscripts;  // start offsets of the rewritten tags
  std::map<size_t, std::string_view> stand_ins;  // original names by start offset
  bool protected_characters = false;
};

Parsed parse_with_scripting(std::string source) {
  Parsed result;
  std::map<size_t, NoscriptTag> decisions = guess_noscripts(source);
  result.source = decisions.empty() ? source : rewrite(source, decisions, result.noscripts);
  result.parse = run_gumbo(result.source);
  for (int round = 0; round < kMaxNoscriptRounds; ++round) {
    std::map<size_t, NoscriptTag> found;
    std::vector<size_t>& rewritten = result.noscripts;
    for_each_gumbo_element(result.parse->output->document, [&](const GumboNode* node) {
      const GumboElement& element = node->v.element;
      if (element.tag_namespace != GUMBO_NAMESPACE_HTML || element.original_tag.data == nullptr) return;
      size_t start = offset_in(result.source, element.original_tag);
      bool is_rewritten = std::binary_search(rewritten.begin(), rewritten.end(), start);
      if (!is_rewritten && element.tag != GUMBO_TAG_NOSCRIPT) return;
      std::optional<bool> guessed;
      if (is_rewritten) guessed = decisions.at(start).in_head;
      found[start] = {start, element.original_tag.length, met_in_head(result.source, node, guessed)};
    });
    bool settled = found.size() == decisions.size() &&
                   std::equal(found.begin(), found.end(), decisions.begin(), [](auto& a, auto& b) {
                     return a.first == b.first && a.second.in_head == b.second.in_head;
                   });
    if (settled) break;
    decisions = std::move(found);
    rewritten.clear();
    result.source = rewrite(source, decisions, rewritten);
    result.parse = run_gumbo(result.source);
  }
  return result;
}

// ---- characters gumbo replaces ----
//
// gumbo turns literal control characters and noncharacters into U+FFFD; the
// standard keeps them (it only reports them). They are swapped for
// characters of a private-use range before parsing and restored after. A
// page that uses that range itself is parsed as it is.

constexpr char32_t kPlaceholderBase = 0x10FE00;
constexpr char32_t kPlaceholderCount = 0xE2;

// The placeholder index of a character gumbo would replace, or -1.
int replaced_index(char32_t c) {
  if ((c >= 0x01 && c <= 0x08) || c == 0x0B || (c >= 0x0E && c <= 0x1F) || (c >= 0x7F && c <= 0x9F)) {
    return static_cast<int>(c);
  }
  if (c >= 0xFDD0 && c <= 0xFDEF) return static_cast<int>(0xA0 + (c - 0xFDD0));
  if ((c & 0xFFFE) == 0xFFFE) return static_cast<int>(0xC0 + (c >> 16) * 2 + (c & 1));
  return -1;
}

char32_t restored(char32_t placeholder) {
  char32_t index = placeholder - kPlaceholderBase;
  if (index < 0xA0) return index;
  if (index < 0xC0) return 0xFDD0 + (index - 0xA0);
  index -= 0xC0;
  return ((index / 2) << 16) | 0xFFFE | (index & 1);
}

// Calls `each(position, length, code_point)` for every character of valid UTF-8.
template <typename Each>
void for_each_char(std::string_view text, Each&& each) {
  for (size_t at = 0; at < text.size();) {
    auto byte = static_cast<unsigned char>(text[at]);
    size_t n = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    char32_t c = n == 1 ? byte : n == 2 ? (byte & 0x1F) : n == 3 ? (byte & 0x0F) : (byte & 0x07);
    for (size_t i = 1; i < n; ++i) c = (c << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    each(at, n, c);
    at += n;
  }
}

// Swaps the characters gumbo would replace; false when nothing was swapped.
bool protect_characters(std::string& source) {
  bool found = false;
  bool clash = false;
  for_each_char(source, [&](size_t, size_t, char32_t c) {
    found |= replaced_index(c) >= 0;
    clash |= c >= kPlaceholderBase && c < kPlaceholderBase + kPlaceholderCount;
  });
  if (!found || clash) return false;
  std::string out;
  out.reserve(source.size() + source.size() / 8);
  for_each_char(source, [&](size_t at, size_t n, char32_t c) {
    int index = replaced_index(c);
    if (index < 0) {
      out.append(source, at, n);
    } else {
      utf8::append(out, kPlaceholderBase + static_cast<char32_t>(index));
    }
  });
  source = std::move(out);
  return true;
}

void restore_characters(std::string& text) {
  // Placeholders all start with the bytes F4 8F.
  if (text.find("\xF4\x8F") == std::string::npos) return;
  std::string out;
  out.reserve(text.size());
  for_each_char(text, [&](size_t at, size_t n, char32_t c) {
    if (c >= kPlaceholderBase && c < kPlaceholderBase + kPlaceholderCount) {
      utf8::append(out, restored(c));
    } else {
      out.append(text, at, n);
    }
  });
  text = std::move(out);
}

// ---- conversion into the tree ----

Namespace namespace_of(GumboNamespaceEnum ns) {
  switch (ns) {
    case GUMBO_NAMESPACE_SVG: return Namespace::svg;
    case GUMBO_NAMESPACE_MATHML: return Namespace::mathml;
    default: return Namespace::html;
  }
}

AttributeNamespace attribute_namespace_of(GumboAttributeNamespaceEnum ns) {
  switch (ns) {
    case GUMBO_ATTR_NAMESPACE_XLINK: return AttributeNamespace::xlink;
    case GUMBO_ATTR_NAMESPACE_XML: return AttributeNamespace::xml;
    case GUMBO_ATTR_NAMESPACE_XMLNS: return AttributeNamespace::xmlns;
    default: return AttributeNamespace::none;
  }
}

// The local name as the standard's tree builder gives it: the tokenizer's
// lower-cased name, with SVG's mixed-case names restored.
std::string local_name_of(const GumboElement& element) {
  std::string name;
  if (element.tag != GUMBO_TAG_UNKNOWN) {
    name = gumbo_normalized_tagname(element.tag);
  } else {
    GumboStringPiece piece = element.original_tag;
    gumbo_tag_from_original_text(&piece);
    name = ascii_lower(std::string_view(piece.data, piece.length));
  }
  if (element.tag_namespace == GUMBO_NAMESPACE_SVG) {
    GumboStringPiece piece{name.data(), name.size()};
    if (const char* adjusted = gumbo_normalize_svg_tagname(&piece)) name = adjusted;
  }
  return name;
}

class Converter {
 public:
  Converter(const Parsed& parsed, Document& document) : parsed_(parsed), document_(document) {}

  void run() {
    const GumboNode* root = parsed_.parse->output->document;
    std::vector<std::pair<const GumboNode*, Node*>> pending{{root, document_.root()}};
    while (!pending.empty()) {
      auto [from, to] = pending.back();
      pending.pop_back();
      const GumboVector& children = children_of(from);
      // Template contents go to their own fragment, not among the children.
      Node* target = to;
      if (from->type == GUMBO_NODE_TEMPLATE) {
        to->template_content = document_.create(NodeKind::fragment);
        target = to->template_content;
      }
      const GumboNode* form = nullptr;
      std::vector<size_t> rules = dropped_rules(from);
      auto next_rule = rules.begin();
      for (unsigned i = 0; i < children.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(children.data[i]);
        for (size_t start = source_start(child); next_rule != rules.end() && *next_rule < start; ++next_rule) {
          append_child(target, document_.create_element(Namespace::html, "hr"));
        }
        if (form != nullptr && is_text(child)) {
          if (auto parts = split_at_form_end(child)) {
            trailing_[form] += parts->first;
            add_text(target, std::move(parts->second));
            form = nullptr;
            continue;
          }
        }
        form = is_form(child) ? child : nullptr;
        if (Node* element = add_child(target, child)) pending.emplace_back(child, element);
      }
      for (; next_rule != rules.end(); ++next_rule) {
        append_child(target, document_.create_element(Namespace::html, "hr"));
      }
      if (auto it = trailing_.find(from); it != trailing_.end()) add_text(target, it->second);
    }
    add_doctype();
  }

 private:
  // Where a child starts in the source; children the parser implied start
  // nowhere and take no rule before them.
  size_t source_start(const GumboNode* node) const {
    const GumboStringPiece& piece =
        is_gumbo_element(node) ? node->v.element.original_tag : node->v.text.original_text;
    return piece.data == nullptr ? 0 : offset_in(parsed_.source, piece);
  }

  // Where the source goes on after a node closed without its end tag: the
  // start of the next node after it that has a place in the source.
  size_t source_after(const GumboNode* node) const {
    for (; node->parent != nullptr; node = node->parent) {
      const GumboVector& siblings = children_of(node->parent);
      for (unsigned i = node->index_within_parent + 1; i < siblings.length; ++i) {
        size_t start = source_start(static_cast<const GumboNode*>(siblings.data[i]));
        if (start != 0) return start;
      }
    }
    return parsed_.source.size();
  }

  // gumbo drops an hr inside a select, which the standard keeps as a child
  // of the select (closing an open option or optgroup first): the offsets of
  // the hr start tags inside a select.
  std::vector<size_t> dropped_rules(const GumboNode* node) const {
    std::vector<size_t> rules;
    if (node->type != GUMBO_NODE_ELEMENT || node->v.element.tag != GUMBO_TAG_SELECT ||
        node->v.element.tag_namespace != GUMBO_NAMESPACE_HTML) {
      return rules;
    }
    const GumboElement& select = node->v.element;
    if (select.original_tag.data == nullptr) return rules;
    size_t start = offset_in(parsed_.source, select.original_tag) + select.original_tag.length;
    size_t end = select.original_end_tag.data != nullptr && select.original_end_tag.length > 0
                     ? offset_in(parsed_.source, select.original_end_tag)
                     : source_after(node);
    std::string_view inside = std::string_view(parsed_.source).substr(start, end - start);
    for_each_tag(inside, [&](const std::string& name, size_t at, size_t, bool closing) {
      if (name == "hr" && !closing) rules.push_back(start + at);
    });
    return rules;
  }

  static bool is_text(const GumboNode* node) {
    return node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE ||
           node->type == GUMBO_NODE_CDATA;
  }

  static bool is_form(const GumboNode* node) {
    return node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == GUMBO_TAG_FORM;
  }

  // gumbo closes a form on "</form>" without first writing out the text it
  // holds back, which then lands after the form, joined with the text that
  // follows: the text's source then spans the end tag, and the part before
  // it belongs at the end of the form. The parts are known in the decoded
  // text when one of them is written without character references (or
  // characters the parser changes); otherwise the whole text stays after.
  std::optional<std::pair<std::string, std::string>> split_at_form_end(const GumboNode* node) const {
    const GumboStringPiece& original = node->v.text.original_text;
    if (original.data == nullptr) return std::nullopt;
    std::string_view source(original.data, original.length);
    size_t end_tag = std::string_view::npos;
    for (size_t at = source.find("</"); at != std::string_view::npos; at = source.find("</", at + 2)) {
      if (at + 7 <= source.size() && equals_ignoring_ascii_case(source.substr(at, 6), "</form") &&
          std::strchr("\t\n\f\r />", source[at + 6]) != nullptr) {
        end_tag = at;
        break;
      }
    }
    if (end_tag == std::string_view::npos) return std::nullopt;
    size_t close = source.find('>', end_tag);
    std::string_view before = source.substr(0, end_tag);
    std::string_view after = close == std::string_view::npos ? "" : source.substr(close + 1);
    std::string text = node->v.text.text;
    if (parsed_.protected_characters) restore_characters(text);
    auto plain = [](std::string_view part) {
      return part.find_first_of(std::string_view("&\r\0", 3)) == std::string_view::npos;
    };
    size_t cut;
    if (plain(before) && before.size() <= text.size()) {
      cut = before.size();
    } else if (plain(after) && after.size() <= text.size()) {
      cut = text.size() - after.size();
    } else {
      return std::nullopt;
    }
    return std::pair{text.substr(0, cut), text.substr(cut)};
  }

  void add_text(Node* parent, std::string text) {
    if (text.empty()) return;
    if (!parent->children.empty() && parent->children.back()->kind == NodeKind::text) {
      parent->children.back()->data += text;
    } else {
      append_child(parent, document_.create_text(std::move(text)));
    }
  }

  // Adds the converted child; returns it when its own children are due.
  Node* add_child(Node* parent, const GumboNode* child) {
    switch (child->type) {
      case GUMBO_NODE_TEXT:
      case GUMBO_NODE_WHITESPACE:
      case GUMBO_NODE_CDATA: {
        // Adjacent text is one node in the standard's tree.
        std::string text = child->v.text.text;
        if (parsed_.protected_characters) restore_characters(text);
        add_text(parent, std::move(text));
        return nullptr;
      }
      case GUMBO_NODE_COMMENT: {
        Node* comment = document_.create(NodeKind::comment);
        comment->data = child->v.text.text;
        if (parsed_.protected_characters) restore_characters(comment->data);
        append_child(parent, comment);
        return nullptr;
      }
      case GUMBO_NODE_ELEMENT:
      case GUMBO_NODE_TEMPLATE: {
        Node* element = convert_element(child->v.element);
        append_child(parent, element);
        return element;
      }
      default:
        return nullptr;
    }
  }

  Node* convert_element(const GumboElement& element) {
    std::string name = local_name_of(element);
    if (element.original_tag.data != nullptr && element.tag_namespace == GUMBO_NAMESPACE_HTML &&
        (element.tag == GUMBO_TAG_NOFRAMES || element.tag == GUMBO_TAG_NOEMBED) &&
        std::binary_search(parsed_.noscripts.begin(), parsed_.noscripts.end(),
                           offset_in(parsed_.source, element.original_tag))) {
      name = kNoscript;
    }
    if (element.original_tag.data != nullptr) {
      auto stand_in = parsed_.stand_ins.find(offset_in(parsed_.source, element.original_tag));
      if (stand_in != parsed_.stand_ins.end()) name = stand_in->second;
    }
    Node* node = document_.create_element(namespace_of(element.tag_namespace), std::move(name));
    node->attributes.reserve(element.attributes.length);
    for (unsigned i = 0; i < element.attributes.length; ++i) {
      const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
      node->attributes.push_back(
          {attribute_namespace_of(attribute->attr_namespace), attribute->name, attribute->value});
      if (parsed_.protected_characters) restore_characters(node->attributes.back().value);
    }
    return node;
  }

  // gumbo keeps the doctype's fields but no node: it goes after the comments
  // that came before it in the source.
  void add_doctype() {
    const GumboDocument& document = parsed_.parse->output->document->v.document;
    if (!document.has_doctype) return;
    const std::string& source = parsed_.source;
    size_t at = 0;
    size_t index = 0;
    for (; index < document.children.length; ++index) {
      const auto* child = static_cast<const GumboNode*>(document.children.data[index]);
      while (at < source.size() && std::strchr("\t\n\f\r ", source[at]) != nullptr) ++at;
      if (child->type != GUMBO_NODE_COMMENT || offset_in(source, child->v.text.original_text) != at) {
        break;
      }
      at += child->v.text.original_text.length;
    }
    Node* doctype = document_.create(NodeKind::doctype);
    doctype->data = document.name;
    insert_child(document_.root(), index, doctype);
  }

  const Parsed& parsed_;
  Document& document_;
  std::map<const GumboNode*, std::string> trailing_;
};

}  // namespace

std::unique_ptr<Document> parse_html(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  std::string source = utf8::is_valid(bytes) ? std::string(bytes) : utf8::to_lossy(bytes);
  bool protected_characters = protect_characters(source);
  std::map<size_t, std::string_view> stand_ins = rename_to_stand_ins(source);
  Parsed parsed = parse_with_scripting(std::move(source));
  parsed.protected_characters = protected_characters;
  parsed.stand_ins = std::move(stand_ins);
  auto document = std::make_unique<Document>();
  Converter(parsed, *document).run();
  return document;
}

}  // namespace norvane::article::dom
