#pragma once
// Picks the article out of a web page: the container whose paragraphs score
// best, cleaned of page furniture, with the page's title.

#include <stdexcept>
#include <string>
#include <string_view>

#include "article/scorer.h"
#include "url/url.h"

namespace norvane::article {

struct ExtractionResult {
  std::string title;    // the texts of the page's title elements, joined
  std::string content;  // the HTML of the chosen container's children
  std::string text;     // the chosen container's text, pieces joined
};

// A page the extraction will not take on: larger than `kMaxPageBytes`, or
// nested deeper than `kMaxNesting` (parsing time grows with the square of
// the depth). what() says which, for the user.
class PageRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr size_t kMaxPageBytes = size_t{32} << 20;
inline constexpr size_t kMaxNesting = 5000;

// The article of a page given as UTF-8 bytes, with relative image sources
// resolved against `page`. Every page yields a result; throws PageRefused
// only for the pages above.
ExtractionResult extract_article(std::string_view html_utf8, const url::Url& page);

// ---- steps of the extraction, exposed for their tests ----

struct TopCandidate {
  std::string id;
  dom::Node* node;
};

// Discounts every candidate by its link density, in id order, and picks the
// first with the highest discounted score above 0; the document node ("/")
// when none is.
TopCandidate pick_top_candidate(CandidateTable& table, dom::Node* document);

}  // namespace norvane::article
