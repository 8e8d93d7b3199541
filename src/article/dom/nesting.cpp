#include "article/dom/nesting.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace norvane::article::dom {
namespace {

// The scan follows the tree builder of the HTML Standard closely enough to
// know how many elements are open at each point: it keeps the stack of open
// elements and the list of active formatting elements, with the rules that
// open, close and reopen elements. Where the builder would move a subtree
// (misnested formatting end tags), the scan keeps the stack as it is, which
// can only count a level too many, never too few.

constexpr std::array<std::string_view, 21> kVoid = {
    "area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "img", "input",
    "keygen", "link", "meta", "param", "source", "track", "wbr", "image", "!doctype", "frameset"};

// Their content is text up to their own end tag (in HTML content only).
constexpr std::array<std::string_view, 10> kRawText = {
    "script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes", "noscript",
    "plaintext"};

// Start tags that close an open p first.
constexpr std::array<std::string_view, 37> kClosesParagraph = {
    "address", "article", "aside", "blockquote", "center", "details", "dialog", "dir", "div",
    "dl", "fieldset", "figcaption", "figure", "footer", "header", "hgroup", "main", "menu", "nav",
    "ol", "p", "search", "section", "summary", "ul", "h1", "h2", "h3", "h4", "h5", "h6", "pre",
    "listing", "form", "table", "xmp", "li"};

constexpr std::array<std::string_view, 6> kHeadings = {"h1", "h2", "h3", "h4", "h5", "h6"};

constexpr std::array<std::string_view, 14> kFormatting = {
    "a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u"};

// Elements that put a marker on the list of active formatting elements.
constexpr std::array<std::string_view, 7> kMarkers = {"applet", "caption", "marquee", "object",
                                                      "template", "td", "th"};

// HTML elements of the special category (html, head and body are never on
// the scan's stack).
constexpr std::array<std::string_view, 74> kSpecial = {
    "address", "applet", "area", "article", "aside", "base", "basefont", "bgsound", "blockquote",
    "br", "button", "caption", "center", "col", "colgroup", "dd", "details", "dir", "div", "dl",
    "dt", "embed", "fieldset", "figcaption", "figure", "footer", "form", "frame", "frameset", "h1",
    "h2", "h3", "h4", "h5", "h6", "header", "hgroup", "hr", "iframe", "img", "input", "keygen",
    "li", "link", "listing", "main", "marquee", "menu", "meta", "nav", "noembed", "noframes",
    "noscript", "object", "ol", "p", "param", "plaintext", "pre", "script", "search", "section",
    "select", "source", "style", "summary", "table", "tbody", "td", "template", "textarea",
    "tfoot", "th", "thead"};
constexpr std::array<std::string_view, 6> kSpecialMore = {"title", "tr", "track", "ul", "wbr", "xmp"};

// Start tags that leave SVG or MathML content.
constexpr std::array<std::string_view, 44> kBreakout = {
    "b", "big", "blockquote", "body", "br", "center", "code", "dd", "div", "dl", "dt", "em",
    "embed", "h1", "h2", "h3", "h4", "h5", "h6", "head", "hr", "i", "img", "li", "listing", "menu",
    "meta", "nobr", "ol", "p", "pre", "ruby", "s", "small", "span", "strong", "strike", "sub",
    "sup", "table", "tt", "u", "ul", "var"};

// Foreign elements whose content is parsed as HTML again.
constexpr std::array<std::string_view, 8> kIntegrationPoints = {
    "foreignobject", "desc", "title", "mi", "mo", "mn", "ms", "mtext"};

// What the scan needs to know of an HTML tag name, looked up once per tag.
enum Trait : uint16_t {
  kIsVoid = 1 << 0,
  kIsRawText = 1 << 1,
  kClosesP = 1 << 2,
  kIsHeading = 1 << 3,
  kIsFormatting = 1 << 4,
  kIsMarker = 1 << 5,
  kIsSpecial = 1 << 6,
  kBreaksOut = 1 << 7,
  kIsIntegrationPoint = 1 << 8,  // of foreign names only
};

template <size_t N>
void mark(std::unordered_map<std::string_view, uint16_t>& traits,
          const std::array<std::string_view, N>& names, Trait trait) {
  for (std::string_view name : names) traits[name] |= trait;
}

uint16_t traits_of(std::string_view name) {
  static const auto* const table = [] {
    auto* traits = new std::unordered_map<std::string_view, uint16_t>();
    mark(*traits, kVoid, kIsVoid);
    mark(*traits, kRawText, kIsRawText);
    mark(*traits, kClosesParagraph, kClosesP);
    mark(*traits, kHeadings, kIsHeading);
    mark(*traits, kFormatting, kIsFormatting);
    mark(*traits, kMarkers, kIsMarker);
    mark(*traits, kSpecial, kIsSpecial);
    mark(*traits, kSpecialMore, kIsSpecial);
    mark(*traits, kBreakout, kBreaksOut);
    mark(*traits, kIntegrationPoints, kIsIntegrationPoint);
    return traits;
  }();
  auto it = table->find(name);
  return it == table->end() ? 0 : it->second;
}

bool has(std::string_view name, Trait trait) { return (traits_of(name) & trait) != 0; }

// The element sets at which a search down the stack stops.
enum Boundary : uint8_t { kSpecialSet, kScope, kButtonScope, kListScope, kTableScope, kListItemStop,
                          kBoundaries };

bool is_special(std::string_view name, bool html) {
  return html ? has(name, kIsSpecial) : has(name, kIsIntegrationPoint);
}

bool in_set(Boundary set, std::string_view name, bool html) {
  // The default scope's HTML elements are those that put a marker, and table.
  bool scope = html ? has(name, kIsMarker) || name == "table" : has(name, kIsIntegrationPoint);
  switch (set) {
    case kSpecialSet: return is_special(name, html);
    case kScope: return scope;
    case kButtonScope: return scope || (html && name == "button");
    case kListScope: return scope || (html && (name == "ol" || name == "ul"));
    case kTableScope: return html && (name == "table" || name == "template");
    case kListItemStop:
      return is_special(name, html) && !(html && (name == "address" || name == "div" || name == "p"));
    default: return false;
  }
}

constexpr size_t kNone = SIZE_MAX;

struct Open {
  std::string name;
  bool html = true;
  bool integration = false;      // a foreign element whose content is HTML
  size_t formatting = kNone;     // its entry on the formatting list
  std::array<size_t, kBoundaries> nearest{};  // the topmost position of each set, itself included
};

struct Formatting {
  std::string name;
  std::string key;          // name and attributes, as written
  size_t open = kNone;      // its position on the stack; kNone once closed
  bool marker = false;
  bool removed = false;
};

struct Tag {
  std::string name;
  std::string_view attributes;
  bool closing = false;
  bool self_closing = false;
};

bool is_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Reads the tag starting at `at` (just after "<" or "</"); returns the
// offset after its ">".
size_t read_tag(std::string_view html, size_t at, Tag& tag) {
  tag.name.clear();
  while (at < html.size() && !is_space(html[at]) && html[at] != '/' && html[at] != '>') {
    if (tag.name.size() < 32) tag.name += lower(html[at]);
    ++at;
  }
  size_t attributes = at;
  tag.self_closing = false;
  while (at < html.size() && html[at] != '>') {
    char c = html[at];
    if (c == '/') {
      tag.self_closing = at + 1 < html.size() && html[at + 1] == '>';
      ++at;
      continue;
    }
    tag.self_closing = false;
    if (c == '=') {
      ++at;
      while (at < html.size() && is_space(html[at])) ++at;
      if (at < html.size() && (html[at] == '"' || html[at] == '\'')) {
        size_t close = html.find(html[at], at + 1);
        at = close == std::string_view::npos ? html.size() : close + 1;
      } else {
        while (at < html.size() && !is_space(html[at]) && html[at] != '>') ++at;
      }
      continue;
    }
    ++at;
  }
  tag.attributes = html.substr(attributes, at - attributes);
  return at < html.size() ? at + 1 : html.size();
}

// Skips raw text up to "</name", case-insensitively.
size_t skip_raw_text(std::string_view html, size_t from, std::string_view name) {
  for (size_t at = html.find("</", from); at != std::string_view::npos; at = html.find("</", at + 2)) {
    size_t i = 0;
    while (i < name.size() && at + 2 + i < html.size() && lower(html[at + 2 + i]) == name[i]) ++i;
    if (i == name.size()) return at;
  }
  return html.size();
}

class TreeBuilderScan {
 public:
  explicit TreeBuilderScan(size_t limit) : limit_(limit) {}

  size_t run(std::string_view html) {
    size_t at = 0;
    while (at < html.size() && deepest_ <= limit_) {
      size_t open = html.find('<', at);
      if (open == std::string_view::npos) open = html.size();
      if (has_text(html.substr(at, open - at))) reconstruct();
      if (open == html.size()) break;
      at = markup(html, open);
    }
    return deepest_;
  }

 private:
  static bool has_text(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return !is_space(c); });
  }

  size_t markup(std::string_view html, size_t at) {
    if (html.compare(at, 4, "<!--") == 0) {
      size_t close = html.find("-->", at + 4);
      return close == std::string_view::npos ? html.size() : close + 3;
    }
    if (html.compare(at, 9, "<![CDATA[") == 0 && in_foreign()) {
      size_t close = html.find("]]>", at + 9);
      return close == std::string_view::npos ? html.size() : close + 3;
    }
    Tag tag;
    tag.closing = at + 1 < html.size() && html[at + 1] == '/';
    size_t name_start = at + (tag.closing ? 2 : 1);
    if (name_start >= html.size()) return html.size();
    char first = html[name_start];
    bool letter = (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z');
    if (!letter) {
      // "<!...>", "<?...>" and "</ ...>" are comments; a lone "<" is text.
      if (first == '!' || first == '?' || tag.closing) {
        size_t close = html.find('>', name_start);
        return close == std::string_view::npos ? html.size() : close + 1;
      }
      reconstruct();
      return at + 1;
    }
    size_t next = read_tag(html, name_start, tag);
    if (tag.closing) {
      end_tag(tag.name);
      return next;
    }
    if (in_foreign() && !breaks_out(tag.name)) {
      if (!tag.self_closing) push(tag.name, false);
      return next;
    }
    start_tag(tag);
    if (has(tag.name, kIsRawText) && !in_foreign()) {
      if (tag.name == "plaintext") return html.size();
      return skip_raw_text(html, next, tag.name);
    }
    return next;
  }

  bool in_foreign() const { return !stack_.empty() && !stack_.back().html && !stack_.back().integration; }

  bool breaks_out(std::string_view name) {
    if (!has(name, kBreaksOut)) return false;
    while (in_foreign()) pop();
    return true;
  }

  // ---- start tags ----

  void start_tag(const Tag& tag) {
    const std::string& name = tag.name;
    if (name == "html" || name == "head" || name == "body") return;
    if (name == "svg" || name == "math") {
      reconstruct();
      if (!tag.self_closing) push(name, false);
      return;
    }
    if (has(name, kClosesP)) close_paragraph();
    if (has(name, kIsHeading) && !stack_.empty() && stack_.back().html &&
        has(stack_.back().name, kIsHeading)) {
      pop();
    }
    if (name == "li") close_list_item({"li"});
    if (name == "dd" || name == "dt") close_list_item({"dd", "dt"});
    if (table_start(name)) return;
    if (name == "option" || name == "optgroup") close_current("option");
    if (name == "optgroup") close_current("optgroup");
    if (name == "rp" || name == "rt") close_current_of({"rb", "rp", "rt"});
    if (name == "rb" || name == "rtc") close_current_of({"rb", "rp", "rt", "rtc"});
    if (name == "a") close_open_anchor();
    if (!has(name, kClosesP) && name != "dd" && name != "dt") reconstruct();
    if (has(name, kIsVoid)) return;
    push(name, true);
    if (has(name, kIsFormatting)) add_formatting(tag);
    if (has(name, kIsMarker)) formatting_.push_back({name, "", kNone, true, false});
  }

  // Cells, rows and row groups close their open siblings and get the row
  // groups and rows the builder puts around them.
  bool table_start(const std::string& name) {
    bool cell = name == "td" || name == "th";
    bool group = name == "tbody" || name == "thead" || name == "tfoot";
    if (!cell && name != "tr" && !group) return false;
    close_in_table_scope({"td", "th"});
    if (!cell) close_in_table_scope({"tr"});
    if (group) close_in_table_scope({"tbody", "thead", "tfoot"});
    if (!current_is("table") && !current_is("tbody") && !current_is("thead") && !current_is("tfoot") &&
        !current_is("tr")) {
      return true;  // outside a table these tags are ignored
    }
    if (!group && current_is("table")) push("tbody", true);
    if (cell && !current_is("tr")) push("tr", true);
    push(name, true);
    if (cell) formatting_.push_back({name, "", kNone, true, false});
    return true;
  }

  void close_in_table_scope(std::initializer_list<std::string_view> names) {
    size_t target = topmost_of(names);
    if (target != kNone && target >= nearest(kTableScope)) pop_to(target);
  }

  void close_paragraph() {
    size_t p = topmost("p", true);
    if (p != kNone && p >= nearest(kButtonScope)) pop_to(p);
  }

  void close_list_item(std::initializer_list<std::string_view> names) {
    size_t item = topmost_of(names);
    if (item != kNone && item >= nearest(kListItemStop)) pop_to(item);
  }

  void close_current(std::string_view name) {
    if (current_is(name)) pop();
  }

  void close_current_of(std::initializer_list<std::string_view> names) {
    while (!stack_.empty() && stack_.back().html &&
           std::find(names.begin(), names.end(), stack_.back().name) != names.end()) {
      pop();
    }
  }

  // A new link closes the one still open (the builder's adoption agency
  // does, where no block lies between them).
  void close_open_anchor() {
    size_t entry = formatting_after_marker("a");
    if (entry == kNone) return;
    size_t anchor = formatting_[entry].open;
    if (anchor != kNone && anchor >= nearest(kSpecialSet)) {
      pop_to(anchor);
    }
    remove_formatting(entry);
  }

  // ---- end tags ----

  void end_tag(const std::string& name) {
    if (name == "html" || name == "head" || name == "body" || name == "br") return;
    if (!stack_.empty() && !stack_.back().html) {  // integration points included
      for (size_t at = stack_.size(); at-- > 0 && !stack_[at].html;) {
        if (stack_[at].name == name) {
          pop_to(at);
          return;
        }
      }
    }
    if (name == "p") return close_paragraph();
    if (name == "li") return close_list_item({"li"});
    if (name == "dd" || name == "dt") return close_to(name, kScope);
    if (has(name, kIsHeading)) return close_to_heading();
    if (name == "td" || name == "th" || name == "tr" || name == "tbody" || name == "thead" ||
        name == "tfoot" || name == "table" || name == "caption") {
      return close_to(name, kTableScope);
    }
    if (has(name, kIsFormatting)) return close_formatting(name);
    if (is_special(name, true)) return close_to(name, kScope);
    close_to(name, kSpecialSet);
  }

  void close_to(std::string_view name, Boundary stop) {
    size_t target = topmost(name, true);
    if (target != kNone && target >= nearest(stop)) pop_to(target);
  }

  void close_to_heading() {
    size_t target = topmost_of({"h1", "h2", "h3", "h4", "h5", "h6"});
    if (target != kNone && target >= nearest(kScope)) pop_to(target);
  }

  // Without a block between the element and the top, the adoption agency
  // pops to it; with one, it moves subtrees, and the stack is kept.
  void close_formatting(const std::string& name) {
    size_t entry = formatting_after_marker(name);
    if (entry == kNone) return close_to(name, kSpecialSet);
    size_t element = formatting_[entry].open;
    if (element != kNone && element >= nearest(kSpecialSet)) {
      pop_to(element);
    }
    remove_formatting(entry);
  }

  // ---- the stack ----

  size_t nearest(Boundary set) const { return stack_.empty() ? 0 : stack_.back().nearest[set]; }

  bool current_is(std::string_view name) const {
    return !stack_.empty() && stack_.back().html && stack_.back().name == name;
  }

  static std::string key_of(std::string_view name, bool html) {
    return std::string(html ? "h:" : "f:").append(name);
  }

  size_t topmost(std::string_view name, bool html) const {
    auto it = positions_.find(key_of(name, html));
    return it == positions_.end() || it->second.empty() ? kNone : it->second.back();
  }

  size_t topmost_of(std::initializer_list<std::string_view> names) const {
    size_t best = kNone;
    for (std::string_view name : names) {
      size_t at = topmost(name, true);
      if (at != kNone && (best == kNone || at > best)) best = at;
    }
    return best;
  }

  void push(std::string_view name, bool html) {
    Open open;
    open.name = name;
    open.html = html;
    open.integration = !html && has(name, kIsIntegrationPoint);
    size_t at = stack_.size();
    for (int set = 0; set < kBoundaries; ++set) {
      bool member = in_set(static_cast<Boundary>(set), name, html);
      open.nearest[set] = member ? at : nearest(static_cast<Boundary>(set));
    }
    positions_[key_of(name, html)].push_back(at);
    stack_.push_back(std::move(open));
    deepest_ = std::max(deepest_, stack_.size());
  }

  void pop() {
    Open& open = stack_.back();
    positions_[key_of(open.name, open.html)].pop_back();
    if (open.formatting != kNone) formatting_[open.formatting].open = kNone;
    if (open.html && has(open.name, kIsMarker)) clear_to_marker();
    stack_.pop_back();
  }

  void pop_to(size_t position) {
    while (stack_.size() > position) pop();
  }

  // ---- the list of active formatting elements ----

  void add_formatting(const Tag& tag) {
    std::string key = tag.name + std::string(tag.attributes);
    size_t same = 0;
    size_t earliest = kNone;
    for (size_t at = formatting_.size(); at-- > 0 && !formatting_[at].marker;) {
      if (formatting_[at].removed || formatting_[at].key != key) continue;
      ++same;
      earliest = at;
    }
    if (same >= 3) remove_formatting(earliest);  // at most three alike
    stack_.back().formatting = formatting_.size();
    formatting_.push_back({tag.name, std::move(key), stack_.size() - 1, false, false});
  }

  size_t formatting_after_marker(std::string_view name) const {
    for (size_t at = formatting_.size(); at-- > 0 && !formatting_[at].marker;) {
      if (!formatting_[at].removed && formatting_[at].name == name) return at;
    }
    return kNone;
  }

  void remove_formatting(size_t entry) {
    Formatting& removed = formatting_[entry];
    removed.removed = true;
    if (removed.open != kNone) stack_[removed.open].formatting = kNone;
    while (!formatting_.empty() && formatting_.back().removed) formatting_.pop_back();
  }

  void clear_to_marker() {
    while (!formatting_.empty()) {
      bool marker = formatting_.back().marker;
      if (!marker && formatting_.back().open != kNone) stack_[formatting_.back().open].formatting = kNone;
      formatting_.pop_back();
      if (marker) break;
    }
  }

  // Formatting elements closed by something else than their own end tag
  // open again before the next text or inline element.
  void reconstruct() {
    size_t first = formatting_.size();
    while (first > 0) {
      const Formatting& entry = formatting_[first - 1];
      if (entry.marker || (!entry.removed && entry.open != kNone)) break;
      --first;
    }
    for (size_t at = first; at < formatting_.size() && deepest_ <= limit_; ++at) {
      if (formatting_[at].removed) continue;
      push(formatting_[at].name, true);
      stack_.back().formatting = at;
      formatting_[at].open = stack_.size() - 1;
    }
  }

  size_t limit_;
  size_t deepest_ = 0;
  std::vector<Open> stack_;
  std::unordered_map<std::string, std::vector<size_t>> positions_;
  std::vector<Formatting> formatting_;
};

}  // namespace

size_t nesting_depth(std::string_view html, size_t limit) { return TreeBuilderScan(limit).run(html); }

}  // namespace norvane::article::dom
