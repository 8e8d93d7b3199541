/*
 * Runs the extraction in a fixed order: size and nesting checks on the raw bytes, parsing, the
 * strip pass (which also gathers the title), the scoring walk, the pick, the final clean of the
 * chosen subtree, then its HTML and text. pick_top_candidate rewrites the table's scores in place,
 * so the cleaning's score rule sees the discounted values.
 */
#include "article/extractor.h"

#include "article/dom/nesting.h"
#include "article/dom/parse.h"
#include "article/dom/queries.h"
#include "article/dom/serialize.h"

namespace norvane::article {

TopCandidate pick_top_candidate(CandidateTable& table, dom::Node* document) {
  TopCandidate best{"/", document};
  float best_score = 0.0f;
  for (auto& [id, candidate] : table) {
    float density = link_density(candidate.node);
    // Example: a score of 40 with a quarter of its text in links becomes 40 × 0.75 = 30.
    candidate.score = candidate.score * (1.0f - density);
    if (candidate.score > best_score) {
      best = {id, candidate.node};
      best_score = candidate.score;
    }
  }
  return best;
}

ExtractionResult extract_article(std::string_view html_utf8, const url::Url& page) {
  if (html_utf8.size() > kMaxPageBytes) {
    // Shifting by 20 gives the limit in mebibytes, here 32.
    throw PageRefused("The page is larger than " + std::to_string(kMaxPageBytes >> 20) +
                      " MB, too large to extract its article.");
  }
  if (dom::nesting_depth(html_utf8, kMaxNesting) > kMaxNesting) {
    throw PageRefused("The page nests its elements more than " + std::to_string(kMaxNesting) +
                      " levels deep, too deep to extract its article.");
  }
  auto document = dom::parse_html(html_utf8);
  ExtractionResult result;
  CandidateTable table;
  NodeRegistry registry;
  strip_pass(document->root(), result.title);
  candidate_search("/", document->root(), table, registry);
  TopCandidate top = pick_top_candidate(table, document->root());
  final_clean_pass(top.id, top.node, page, table);
  dom::serialize_children(top.node, result.content);
  dom::deep_text(top.node, result.text);
  return result;
}

}  // namespace norvane::article
