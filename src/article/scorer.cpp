/*
 * Scores containers by walking the tree and crediting the parent and grandparent of each
 * paragraph-like block, then cleans the chosen container. strip_pass runs first and reshapes the
 * tree. candidate_search then gives every node an id from its position and keeps the nodes of its
 * current path in a NodeRegistry, so candidates exist only for parents and grandparents of scored
 * blocks. final_clean_pass rebuilds the same ids from the unchanged tree to read the scores,
 * decides each node's fate top-down and detaches bottom-up.
 */
#include "article/scorer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "article/dom/queries.h"
#include "article/dom/text.h"

namespace norvane::article {

using dom::Node;
using dom::NodeKind;

// ---- node ids ----

std::string child_id(std::string_view parent, size_t position) {
  std::string id(parent);
  // Example: child 3 of "/" is "/3", and child 4 of "/3" is "/3\4"; an empty parent also gets the
  // backslash.
  if (id.empty() || id.back() != '/') id += '\\';
  id += std::to_string(position);
  return id;
}

std::optional<std::string_view> parent_id(std::string_view id) {
  if (id == "/") return std::nullopt;
  // Example: "/1\3\12" gives "/1\3".
  size_t cut = id.find_last_of('\\');
  if (cut == std::string_view::npos) return id.substr(0, 1);  // "/7" -> "/"
  return id.substr(0, cut);
}

void NodeRegistry::enter(size_t id_length, Node* node) { path_.emplace_back(id_length, node); }

Node* NodeRegistry::find(std::string_view id) const {
  // The entries are the ancestors on the current path, whose ids are prefixes of one another, so
  // their lengths differ and a length alone names one entry; the search starts from the deepest.
  for (auto it = path_.rbegin(); it != path_.rend(); ++it) {
    if (it->first == id.size()) return it->second;
  }
  return nullptr;
}

// ---- patterns ----

namespace {

const RE2& compiled(const char* text) {
  // Leaked on purpose: the patterns live as long as the process.
  auto* pattern = new RE2(text);
  return *pattern;
}

}  // namespace

const RE2& unlikely_pattern() {
  static const RE2& pattern = compiled(
      "combx|comment|community|disqus|extra|foot|header|menu|remark|rss|shoutbox|sidebar|sponsor|"
      "ad-break|agegate|pagination|pager|popup|tweet|twitter|ssba");
  return pattern;
}

const RE2& likely_pattern() {
  static const RE2& pattern = compiled("and|article|body|column|main|shadow|content|hentry");
  return pattern;
}

const RE2& positive_pattern() {
  static const RE2& pattern = compiled(
      "article|body|content|entry|hentry|main|page|pagination|post|text|blog|story");
  return pattern;
}

const RE2& negative_pattern() {
  static const RE2& pattern = compiled(
      "combx|comment|com|contact|foot|footer|footnote|masthead|media|meta|outbrain|promo|related|"
      "scroll|shoutbox|sidebar|sponsor|shopping|tags|tool|widget|form|textfield|uiScale|hidden");
  return pattern;
}

const RE2& punctuation_pattern() {
  // A match is one of the listed wide punctuation characters, a period not followed by a letter or
  // digit, a comma not followed by a digit, or "!" or "?"; the period and comma forms take the
  // next character with them.
  static const RE2& pattern =
      compiled("([\u3001\u3002\uFF0C\uFF0E\uFF01\uFF1F]|\\.[^A-Za-z0-9]|,[^0-9]|!|\\?)");
  return pattern;
}

// ---- preparation ----

namespace {

bool matches(const RE2& pattern, std::string_view text) {
  // The pattern may match anywhere in the value and is case-sensitive, so "comment" also matches
  // "comments-list".
  return RE2::PartialMatch(re2::StringPiece(text.data(), text.size()), pattern);
}

// strip_pass's test of one element before its children are visited: true
// when it goes with everything below it.
bool strip_at_once(Node* node, std::string& title) {
  if (node->kind != NodeKind::element) return false;
  const std::string& tag = node->tag;
  // Scripts, styles and links are tested before the title, and a title inside a stripped subtree
  // never reaches the title text.
  if (tag == "script" || tag == "style" || tag == "link") return true;
  if (tag == "title") dom::deep_text(node, title);
  if (node->local_name == "body") return false;
  for (std::string_view name : {"id", "class"}) {
    auto value = dom::attribute_value(node, name);
    // A likely word rescues an unlikely one: class "main-menu" matches "menu" but also "main", so
    // it stays.
    if (value && matches(unlikely_pattern(), *value) && !matches(likely_pattern(), *value)) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool strip_pass(Node* root, std::string& title) {
  // The root is tested first; when it goes, nothing below it is walked and the caller detaches it.
  if (strip_at_once(root, title)) return true;
  // Per open node: the next child, the run of br elements just seen, the children marked to go,
  // and the positions of texts to wrap.
  struct Frame {
    Node* node;
    size_t index = 0;
    int line_breaks = 0;
    std::vector<bool> detach{};
    std::vector<size_t> wrap{};
  };
  std::vector<Frame> stack;
  stack.push_back({root});
  while (!stack.empty()) {
    Frame& frame = stack.back();
    Node* node = frame.node;
    if (frame.index == node->children.size()) {
      // Text nodes are never detached here, so the noted positions of the
      // texts hold until the detaching, which is done in the same sweep.
      std::vector<Node*> kept;
      kept.reserve(node->children.size());
      size_t next_wrap = 0;
      for (size_t i = 0; i < node->children.size(); ++i) {
        Node* child = node->children[i];
        // detach is sized only once something is marked, so a position past its size is kept.
        if (i < frame.detach.size() && frame.detach[i]) {
          child->parent = nullptr;
          continue;
        }
        if (next_wrap < frame.wrap.size() && frame.wrap[next_wrap] == i) {
          ++next_wrap;
          // The text is copied into a new p that takes the old text's position, and the old text
          // node is unlinked.
          Node* paragraph = child->owner->create_element(dom::Namespace::html, "p");
          paragraph->parent = node;
          Node* text = child->owner->create_text(child->data);
          dom::append_child(paragraph, text);
          child->parent = nullptr;
          child = paragraph;
        }
        kept.push_back(child);
      }
      node->children = std::move(kept);
      stack.pop_back();
      continue;
    }
    size_t position = frame.index++;
    Node* child = node->children[position];
    if (child->kind == NodeKind::element) {
      // Any element other than br ends the run; a blank text, or one after fewer than two breaks,
      // leaves it as it is. Example: "a<br><br>b" wraps "b".
      frame.line_breaks = child->tag == "br" ? frame.line_breaks + 1 : 0;
    } else if (child->kind == NodeKind::text && frame.line_breaks >= 2 &&
               !dom::trimmed(child->data).empty()) {
      frame.wrap.push_back(position);
      frame.line_breaks = 0;
    }
    // A stripped child's subtree is never visited, and a childless child needs no frame.
    if (strip_at_once(child, title)) {
      frame.detach.resize(node->children.size());
      frame.detach[position] = true;
    } else if (!child->children.empty()) {
      stack.push_back({child});
    }
  }
  return false;
}

// ---- scoring ----

float class_weight(const Node* node) {
  // Each of id and class can add 25 and also take 25, so the weight lies between -50 and 50; class
  // "post-comments" gives +25 - 25 = 0.
  if (node->kind != NodeKind::element) return 0.0f;
  float weight = 0.0f;
  for (std::string_view name : {"id", "class"}) {
    auto value = dom::attribute_value(node, name);
    if (!value) continue;
    if (matches(positive_pattern(), *value)) weight = weight + 25.0f;
    if (matches(negative_pattern(), *value)) weight = weight + -25.0f;
  }
  return weight;
}

float tag_base_score(const Node* node) {
  float base = 0.0f;
  if (node->kind == NodeKind::element) {
    const std::string& tag = node->tag;
    // Example: a div with class "article-content" starts at 5 + 25 = 30.
    if (tag == "article") {
      base = 10.0f;
    } else if (tag == "div" || tag == "th") {
      base = 5.0f;
    } else if (tag == "blockquote") {
      base = 3.0f;
    } else if (tag == "form") {
      base = -3.0f;
    }
  }
  return base + class_weight(node);
}

bool block_test(const Node* node) {
  static const std::vector<std::string_view> block_child_tags = {
      "a", "blockquote", "dl", "div", "img", "ol", "p", "pre", "table", "ul"};
  if (node->kind != NodeKind::element) return false;
  const std::string& tag = node->tag;
  // A p needs a text length of 20; the other containers also must hold none of the listed block
  // tags anywhere below them.
  if (tag == "p") return dom::text_length(node) >= 20;
  if (tag == "div" || tag == "article" || tag == "center" || tag == "section") {
    return dom::text_length(node) >= 20 && !dom::has_descendant_tag(node, block_child_tags);
  }
  return false;
}

float content_score(const Node* node) {
  std::string text;
  dom::deep_text(node, text);
  size_t matches_found = 0;
  re2::StringPiece match;
  size_t at = 0;
  // Each search resumes right after the previous match, so matches never overlap; the size check
  // ends the loop at the end of the text.
  while (at < text.size() &&
         punctuation_pattern().Match(text, at, text.size(), RE2::UNANCHORED, &match, 1)) {
    ++matches_found;
    at = static_cast<size_t>(match.data() + match.size() - text.data());
  }
  float length = static_cast<float>(dom::char_count(text));
  float score = static_cast<float>(matches_found) + 1.0f;
  // Example: 250 characters with 4 matches give 4 + 1 + min(2, 3) = 7; length adds at most 3.
  return score + std::min(std::floor(length / 100.0f), 3.0f);
}

CandidateRecord* lookup_or_create_candidate(const std::string& id, CandidateTable& table,
                                            const NodeRegistry& registry) {
  Node* node = registry.find(id);
  // An id not on the registry's path gets no candidate.
  if (node == nullptr) return nullptr;
  auto it = table.find(id);
  // A new candidate starts from its node's base score, and the block's share is added on top of
  // it.
  if (it == table.end()) it = table.emplace(id, CandidateRecord{node, tag_base_score(node)}).first;
  return &it->second;
}

namespace {

void score_block(const std::string& id, const Node* node, CandidateTable& table,
                 const NodeRegistry& registry) {
  float s = content_score(node);
  std::optional<std::string> parent;
  std::optional<std::string> grandparent;
  // parent_id returns views into the id; they are copied into strings because the lookups take
  // strings.
  if (auto p = parent_id(id)) {
    parent = std::string(*p);
    if (auto g = parent_id(*p)) grandparent = std::string(*g);
  }
  // The parent gains the whole block score and the grandparent half of it, through the lookups
  // that also create them.
  if (parent) {
    if (CandidateRecord* candidate = lookup_or_create_candidate(*parent, table, registry)) {
      candidate->score = candidate->score + s;
    }
  }
  if (grandparent) {
    if (CandidateRecord* candidate = lookup_or_create_candidate(*grandparent, table, registry)) {
      candidate->score = candidate->score + s * 0.5f;
    }
  }
  if (parent) {
    if (auto it = table.find(*parent); it != table.end()) it->second.score = it->second.score + s;
  }
  if (grandparent) {
    if (auto it = table.find(*grandparent); it != table.end()) {
      it->second.score = it->second.score + s;
    }
  }
}

}  // namespace

void candidate_search(const std::string& root_id, Node* root, CandidateTable& table,
                      NodeRegistry& registry) {
  struct Frame {
    Node* node;
    size_t id_length;
    size_t index = 0;
  };
  // One id string is reused: each child's id is the parent's id cut back to its stored length plus
  // the child's position, built as child_id builds it.
  std::string id = root_id;
  auto visit = [&](Node* node) {
    registry.enter(id.size(), node);
    // Blocks are scored when first reached, top-down, so their parent and grandparent are still on
    // the registry's path.
    if (block_test(node)) score_block(id, node, table, registry);
  };
  visit(root);
  std::vector<Frame> stack{{root, id.size()}};
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.index == frame.node->children.size()) {
      stack.pop_back();
      // The registry keeps one entry per frame: popping a frame forgets the finished node and
      // keeps its parent.
      registry.truncate(stack.size());
      continue;
    }
    size_t position = frame.index++;
    Node* child = frame.node->children[position];
    id.resize(frame.id_length);
    if (id.back() != '/') id += '\\';
    id += std::to_string(position);
    visit(child);
    stack.push_back({child, id.size()});
  }
}

// ---- cleaning ----

float link_density(const Node* node) {
  // Example: a text length of 200 with 50 inside a elements gives 0.25.
  size_t length = dom::text_length(node);
  if (length == 0) return 0.0f;
  std::vector<Node*> links;
  dom::collect_descendants(const_cast<Node*>(node), "a", links);
  float in_links = 0.0f;
  for (const Node* link : links) in_links = in_links + static_cast<float>(dom::text_length(link));
  return in_links / static_cast<float>(length);
}

Uselessness uselessness(const std::string& id, const Node* node, const CandidateTable& table) {
  std::string_view tag = node->kind == NodeKind::element ? std::string_view(node->tag) : "";
  float weight = class_weight(node);
  auto candidate = table.find(id);
  float score = candidate == table.end() ? 0.0f : candidate->second.score;
  // Nodes without a candidate count 0 here.
  if (weight + score < 0.0f) return Uselessness::negative_score;

  size_t t = dom::long_text_child_count(node);
  size_t p = 0, img = 0, li = 0, input = 0, embed = 0;
  dom::for_each_descendant_element(node, [&](const Node* element) {
    const std::string& name = element->tag;
    if (name == "p") ++p;
    else if (name == "img") ++img;
    else if (name == "li") ++li;
    else if (name == "input") ++input;
    else if (name == "embed") ++embed;
  });
  float density = link_density(node);
  size_t length = dom::text_length(node);
  size_t para = p + t;

  if (img > para + t) return Uselessness::images;
  // Signed arithmetic keeps li - 100 from wrapping below zero. Example: 150 items against 40
  // paragraphs gives 50 > 40, so a div is judged useless while a ul or ol is not.
  if (static_cast<long long>(li) - 100 > static_cast<long long>(para) && tag != "ul" && tag != "ol") {
    return Uselessness::list_items;
  }
  // Example: 7 paragraphs allow floor(7/3) = 2 inputs, so a third input makes the node useless.
  if (static_cast<float>(input) > std::floor(static_cast<float>(para) / 3.0f)) return Uselessness::inputs;
  // Text under 25 passes this rule only with one or two images.
  if (length < 25 && (img == 0 || img > 2)) return Uselessness::short_text;
  // Links count against a node only when its class weight is under 25.
  if (weight < 25.0f && density > 0.2f) return Uselessness::links;
  if (embed > 1 || (embed == 1 && length < 35)) return Uselessness::embeds;
  return Uselessness::none;
}

bool usefulness_test(const std::string& id, const Node* node, const CandidateTable& table) {
  return uselessness(id, node, table) != Uselessness::none;
}

bool fix_image_src(Node* element, const url::Url& page) {
  auto src = dom::attribute_value(element, "src");
  if (!src) return false;
  // Absolute and protocol-relative sources stay as they are; a relative one that fails to parse is
  // also left alone, but the image still counts as having a source.
  if (src->starts_with("//") || src->starts_with("http://") || src->starts_with("https://")) {
    return true;
  }
  if (auto resolved = url::parse(*src, &page)) dom::set_attribute(element, "src", resolved->href());
  return true;
}

bool emptiness_test(const Node* node) {
  auto may_be_empty = [](const Node* child) {
    const std::string& tag = child->tag;
    return tag == "p" || tag == "div" || tag == "li" || tag == "dt" || tag == "dd";
  };
  // A child that may be empty is judged by its own children in turn, so the
  // walk goes down through such children only; anything with content found
  // on the way makes every block above it non-empty.
  std::vector<const Node*> pending{node};
  while (!pending.empty()) {
    const Node* current = pending.back();
    pending.pop_back();
    // Example: <div><p> </p></div> is empty, while <div><p><img></p></div> is not, since img is
    // not a block that may be empty; comments are ignored.
    for (const Node* child : current->children) {
      if (child->kind == NodeKind::text) {
        if (!dom::trimmed(child->data).empty()) return false;
      } else if (child->kind == NodeKind::element) {
        if (!may_be_empty(child)) return false;
        pending.push_back(child);
      }
    }
  }
  // The node counts as empty only if it is one of these blocks; canvas is listed here though the
  // walk never descends through one.
  if (node->kind != NodeKind::element) return false;
  const std::string& tag = node->tag;
  return tag == "p" || tag == "li" || tag == "dt" || tag == "dd" || tag == "div" || tag == "canvas";
}

namespace {

// The detach flag of one node, decided before anything below it is cleaned.
bool detach_flag(const std::string& id, Node* node, const url::Url& page,
                 const CandidateTable& table) {
  switch (node->kind) {
    // Blank text and comments always go; doctypes and other kinds stay.
    case NodeKind::text: return dom::trimmed(node->data).empty();
    case NodeKind::comment: return true;
    case NodeKind::element: break;
    default: return false;
  }
  static const std::array<std::string_view, 10> dropped = {
      "h1", "link", "meta", "style", "aside", "script", "object", "header", "footer", "noscript"};
  const std::string& tag = node->tag;
  if (std::find(dropped.begin(), dropped.end(), tag) != dropped.end()) return true;
  if (tag == "form" || tag == "table" || tag == "ul" || tag == "div") {
    return usefulness_test(id, node, table);
  }
  // The source is fixed here, when the walk enters the image, and an image without src goes.
  if (tag == "img") return !fix_image_src(node, page);
  return false;
}

}  // namespace

bool final_clean_pass(const std::string& root_id, Node* root, const url::Url& page,
                      const CandidateTable& table) {
  struct Frame {
    Node* node;
    size_t id_length;
    bool flag;
    size_t index = 0;
    std::vector<bool> detach{};
  };
  std::string id = root_id;
  auto enter = [&](Node* node) {
    // The flag is read before id, class and style are removed, because the usefulness rules weigh
    // the id and class.
    bool flag = detach_flag(id, node, page, table);
    if (node->kind == NodeKind::element) {
      for (std::string_view name : {"id", "class", "style"}) dom::remove_attribute(node->attributes, name);
    }
    return Frame{node, id.size(), flag};
  };
  std::vector<Frame> stack{enter(root)};
  bool result = false;
  while (!stack.empty()) {
    Frame& frame = stack.back();
    Node* node = frame.node;
    // A node going away takes its subtree with it, so its subtree is not
    // cleaned: nothing of it can reach the output. The chosen node itself
    // always stays, whatever its flag.
    bool going = frame.flag && stack.size() > 1;
    if (going || frame.index == node->children.size()) {
      // Children are detached only once all of them are done, since their positions index the
      // detach marks and the ids built from them.
      dom::detach_children(node, frame.detach);
      // Emptiness is judged after the children's own detaching, so a div whose children all went
      // is removed too.
      bool detach = frame.flag || emptiness_test(node);
      stack.pop_back();
      if (stack.empty()) {
        // The root's verdict is returned, not applied; the caller decides what to do with it.
        result = detach;
      } else if (detach) {
        Frame& parent = stack.back();
        parent.detach.resize(parent.node->children.size());
        // parent.index - 1 is the position of the child just finished, because the index moved on
        // before the push.
        parent.detach[parent.index - 1] = true;
      }
      continue;
    }
    size_t position = frame.index++;
    id.resize(frame.id_length);
    if (id.back() != '/') id += '\\';
    id += std::to_string(position);
    stack.push_back(enter(node->children[position]));
  }
  return result;
}

}  // namespace norvane::article
