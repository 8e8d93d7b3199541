// Shows why the extraction chose the node it chose on a page: the chosen
// candidate and the best competing ones with their scores, the page
// furniture the preparation dropped, and what the cleaning detached inside
// the chosen node, each with its text length and the rule that decided.
// A tool for reading results against a reference, not part of the program.
// Usage: extract_trace [--all] [--find=TEXT] PAGE...
//   --all        every candidate and every dropped subtree, not only the largest
//   --find=TEXT  the scores of every container of the first text holding TEXT
//                (a piece of the reference's article, say), or the dropped
//                subtree it went with

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "article/dom/parse.h"
#include "article/dom/queries.h"
#include "article/extractor.h"
#include "article/scorer.h"
#include "lib/utf8.h"

namespace {

using namespace norvane::article;
using dom::Node;
using dom::NodeKind;

constexpr size_t kShownCandidates = 8;
constexpr size_t kShownTextLength = 200;  // smaller dropped subtrees are not listed

struct Options {
  bool all = false;
  std::string find;
};

std::string describe(const Node* node) {
  if (node->kind == NodeKind::document) return "(document)";
  if (node->kind != NodeKind::element) return "(text)";
  std::string out = "<" + node->tag;
  for (const char* name : {"id", "class"}) {
    if (auto value = dom::attribute_value(node, name)) {
      std::string shown(value->substr(0, 60));
      out += std::string(" ") + name + "=\"" + shown + (value->size() > 60 ? "…" : "") + "\"";
    }
  }
  return out + ">";
}

const char* rule_name(Uselessness rule) {
  switch (rule) {
    case Uselessness::none: return "empty block";
    case Uselessness::negative_score: return "useless: class weight + score < 0";
    case Uselessness::images: return "useless: more images than paragraphs";
    case Uselessness::list_items: return "useless: list items outside a list";
    case Uselessness::inputs: return "useless: inputs";
    case Uselessness::short_text: return "useless: under 25 characters";
    case Uselessness::links: return "useless: link density over 0.2";
    case Uselessness::embeds: return "useless: embeds";
  }
  return "";
}

// Every element under `root` in document order, with its node id.
std::vector<std::pair<std::string, Node*>> elements_with_ids(const std::string& root_id, Node* root) {
  std::vector<std::pair<std::string, Node*>> out;
  std::vector<std::pair<std::string, Node*>> stack{{root_id, root}};
  while (!stack.empty()) {
    auto [id, node] = stack.back();
    stack.pop_back();
    if (node->kind == NodeKind::element) out.emplace_back(id, node);
    for (size_t i = node->children.size(); i-- > 0;) stack.emplace_back(child_id(id, i), node->children[i]);
  }
  return out;
}

struct Dropped {
  const Node* node;
  std::string id;
  std::string element;
  size_t text = 0;
  std::string reason;
};

void print_dropped(const char* heading, std::vector<Dropped> dropped, const Options& options) {
  std::erase_if(dropped, [&](const Dropped& d) { return !options.all && d.text < kShownTextLength; });
  std::printf("%s: %zu subtrees%s\n", heading, dropped.size(), options.all ? "" : " of 200 characters or more");
  for (const Dropped& d : dropped) {
    std::printf("  %6zu  %-14s %s  (%s)\n", d.text, d.id.c_str(), d.element.c_str(), d.reason.c_str());
  }
}

// The first text node under `root` holding `needle`, with its id; none
// when there is none.
std::optional<std::pair<std::string, const Node*>> find_text(const std::string& root_id, const Node* root,
                                                             std::string_view needle) {
  std::vector<std::pair<std::string, const Node*>> stack{{root_id, root}};
  while (!stack.empty()) {
    auto [id, node] = stack.back();
    stack.pop_back();
    if (node->kind == NodeKind::text && node->data.find(needle) != std::string::npos) return std::pair{id, node};
    for (size_t i = node->children.size(); i-- > 0;) stack.emplace_back(child_id(id, i), node->children[i]);
  }
  return std::nullopt;
}

void print_containers(std::string_view needle, const Node* root, const std::vector<Dropped>& stripped,
                      const CandidateTable& raw, const CandidateTable& discounted) {
  std::printf("containers of \"%.*s\":\n", static_cast<int>(needle.size()), needle.data());
  auto found = find_text("/", root, needle);
  if (!found) {
    for (const Dropped& d : stripped) {
      if (find_text(d.id, d.node, needle)) {
        std::printf("  inside %s %s, dropped by the preparation (%s)\n", d.id.c_str(), d.element.c_str(), d.reason.c_str());
        return;
      }
    }
    std::printf("  not in the page's text\n");
    return;
  }
  std::vector<std::pair<std::string, const Node*>> chain;
  std::string id = found->first;
  for (const Node* node = found->second->parent; node != nullptr; node = node->parent) {
    id = std::string(*parent_id(id));
    chain.emplace_back(id, node);
  }
  std::printf("  %10s %10s %7s  %-14s %s\n", "discounted", "raw", "text", "id", "element");
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    auto candidate = discounted.find(it->first);
    if (candidate == discounted.end()) {
      std::printf("  %10s %10s %7zu  %-14s %s\n", "-", "-", dom::text_length(it->second), it->first.c_str(),
                  describe(it->second).c_str());
    } else {
      std::printf("  %10.3f %10.3f %7zu  %-14s %s\n", candidate->second.score, raw.at(it->first).score,
                  dom::text_length(it->second), it->first.c_str(), describe(it->second).c_str());
    }
  }
}

void trace(const std::string& name, const std::string& bytes, const norvane::url::Url& page, const Options& options) {
  std::printf("== %s\n", name.c_str());
  auto document = dom::parse_html(bytes);
  std::string title;

  // Preparation: the detached subtrees keep their parent link cut and their
  // insides, so they are found and measured after the pass.
  auto before_strip = elements_with_ids("/", document->root());
  strip_pass(document->root(), title);
  std::vector<Dropped> stripped;
  for (const auto& [id, node] : before_strip) {
    if (node->parent != nullptr || node == document->root()) continue;
    bool by_tag = node->tag == "script" || node->tag == "style" || node->tag == "link";
    stripped.push_back({node, id, describe(node), dom::text_length(node), by_tag ? "its tag" : "unlikely id or class"});
  }
  // Ids of stripped nodes are those before the pass; ids from here on are
  // those the scoring gives.
  CandidateTable table;
  NodeRegistry registry;
  candidate_search("/", document->root(), table, registry);
  CandidateTable raw = table;
  TopCandidate top = pick_top_candidate(table, document->root());

  std::vector<std::pair<std::string, const CandidateRecord*>> ranked;
  for (const auto& [id, record] : table) ranked.emplace_back(id, &record);
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.second->score > b.second->score; });
  size_t chosen_text = dom::text_length(top.node);
  std::printf("chosen %s %s score %.3f text %zu\n", top.id.c_str(), describe(top.node).c_str(),
              top.id == "/" ? 0.0 : static_cast<double>(table.at(top.id).score), chosen_text);
  size_t shown = options.all ? ranked.size() : std::min(ranked.size(), kShownCandidates);
  std::printf("candidates: %zu, best %zu (discounted = raw x (1 - link density))\n", ranked.size(), shown);
  std::printf("  %10s %10s %7s %7s  %-14s %s\n", "discounted", "raw", "links", "text", "id", "element");
  for (size_t i = 0; i < shown; ++i) {
    const auto& [id, record] = ranked[i];
    std::printf("  %10.3f %10.3f %7.3f %7zu  %-14s %s\n", record->score, raw.at(id).score,
                link_density(record->node), dom::text_length(record->node), id.c_str(), describe(record->node).c_str());
  }

  if (!options.find.empty()) print_containers(options.find, document->root(), stripped, raw, table);

  // Cleaning: each element's rule is read before the pass, which removes
  // the attributes the rules look at.
  auto before_clean = elements_with_ids(top.id, top.node);
  std::vector<Dropped> cleaned;
  for (const auto& [id, node] : before_clean) {
    const std::string& tag = node->tag;
    bool tested = tag == "form" || tag == "table" || tag == "ul" || tag == "div";
    const char* reason = tested ? rule_name(uselessness(id, node, table)) : "";
    cleaned.push_back({node, id, describe(node), dom::text_length(node), reason});
  }
  final_clean_pass(top.id, top.node, page, table);
  std::erase_if(cleaned, [&](const Dropped& d) { return d.node->parent != nullptr || d.node == top.node; });
  // Without a rule of its own, a detached element went for its tag, for an
  // image source it lacks, or for being left empty by the cleaning below it.
  for (Dropped& d : cleaned) {
    if (!d.reason.empty()) continue;
    d.reason = emptiness_test(d.node) ? "empty block" : d.node->tag == "img" ? "an image without a source" : "its tag";
  }
  std::printf("text of the chosen node: %zu before the cleaning, %zu after\n", chosen_text, dom::text_length(top.node));
  print_dropped("dropped by the preparation", std::move(stripped), options);
  print_dropped("detached by the cleaning", std::move(cleaned), options);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::vector<std::string> pages;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--all") == 0) {
      options.all = true;
    } else if (std::strncmp(argv[i], "--find=", 7) == 0) {
      options.find = argv[i] + 7;
    } else {
      pages.emplace_back(argv[i]);
    }
  }
  if (pages.empty()) {
    std::fprintf(stderr, "usage: extract_trace [--all] [--find=TEXT] PAGE...\n");
    return 2;
  }
  auto address = *norvane::url::parse("https://example.com/articles/page.html");
  for (const std::string& path : pages) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    trace(path.substr(path.find_last_of('/') + 1), norvane::utf8::to_lossy(bytes.str()), address, options);
  }
  return 0;
}
