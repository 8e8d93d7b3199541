#pragma once
// The passes of the article extraction: preparing the tree, scoring the
// containers of paragraph-like blocks, and cleaning the chosen container.
// Every score, weight and density is a 32-bit float, combined in the order
// written here: the order decides the rounding, and the rounding can decide
// which container wins.

#include <re2/re2.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "article/dom/node.h"
#include "url/url.h"

namespace norvane::article {

// ---- node ids ----
//
// A node's id spells its position from the document node: "/" for the
// document, then the child's zero-based position, joined to the parent's id
// by a backslash unless that id ends in "/": "/1", "/1\3", "/1\3\12".

std::string child_id(std::string_view parent, size_t position);

// The id without its last component; none for "/".
std::optional<std::string_view> parent_id(std::string_view id);

struct CandidateRecord {
  dom::Node* node;
  float score;
};

// Keyed by node id in ascending byte order, which is not document order:
// "/10" comes before "/1\0". Ties between equal scores go to the first.
using CandidateTable = std::map<std::string, CandidateRecord>;

// The nodes the scoring walk can look up by id. A candidate is only ever
// the parent or grandparent of the node being visited, so the registry holds
// the nodes on the walk's path, each under the length of its id.
class NodeRegistry {
 public:
  void enter(size_t id_length, dom::Node* node);
  // Forgets the entries below the given depth of the path.
  void truncate(size_t depth) { path_.resize(depth); }
  dom::Node* find(std::string_view id) const;

 private:
  std::vector<std::pair<size_t, dom::Node*>> path_;
};

// ---- the word patterns, compiled once per process ----

const RE2& unlikely_pattern();
const RE2& likely_pattern();
const RE2& positive_pattern();
const RE2& negative_pattern();
const RE2& punctuation_pattern();

// ---- preparation and scoring ----

// Drops scripts, styles, links and page furniture below `node`, appends
// title texts to `title`, and wraps text after two or more line breaks in
// paragraphs. True when the caller is to detach `node` itself.
bool strip_pass(dom::Node* node, std::string& title);

// Visits every node from `node` (whose id is `id`), raising the candidates
// of the parents and grandparents of paragraph-like blocks.
void candidate_search(const std::string& id, dom::Node* node, CandidateTable& table,
                      NodeRegistry& registry);

bool block_test(const dom::Node* node);
float content_score(const dom::Node* node);
float tag_base_score(const dom::Node* node);
float class_weight(const dom::Node* node);

// The id's candidate, created with the node's base score when new; none when
// the registry has no node for the id.
CandidateRecord* lookup_or_create_candidate(const std::string& id, CandidateTable& table,
                                            const NodeRegistry& registry);

// ---- cleaning ----

// The share of the node's text that sits in links; 0 for a node without text.
float link_density(const dom::Node* node);

// Cleans `node`'s subtree bottom-up. True when the caller is to detach `node`.
bool final_clean_pass(const std::string& id, dom::Node* node, const url::Url& page,
                      const CandidateTable& table);

// The rules that judge a container useless as part of the article, in the
// order they are tried.
enum class Uselessness {
  none,            // the container is useful
  negative_score,  // class weight and candidate score add up below 0
  images,          // more images than paragraphs and long texts
  list_items,      // a hundred list items more than paragraphs, outside a list
  inputs,          // more inputs than a third of the paragraphs
  short_text,      // under 25 characters, without one or two images
  links,           // over a fifth of the text in links, without a positive class
  embeds,          // more than one embed, or one beside under 35 characters
};

// The first rule that finds the container useless; `none` when none does.
Uselessness uselessness(const std::string& id, const dom::Node* node, const CandidateTable& table);

// True when the container is useless as part of the article.
bool usefulness_test(const std::string& id, const dom::Node* node, const CandidateTable& table);

// Resolves a relative "src" against the page; false when there is none.
bool fix_image_src(dom::Node* element, const url::Url& page);

// True when the node is a block left without content.
bool emptiness_test(const dom::Node* node);

}  // namespace norvane::article
