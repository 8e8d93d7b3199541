// The article extraction: the preparation, the scores in 32-bit floats, the
// choice among candidates in id order, the cleaning and the output, each on
// small pages that single out one rule.

#include "article/extractor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "article/dom/nesting.h"
#include "article/dom/parse.h"
#include "article/dom/queries.h"
#include "article/dom/serialize.h"

namespace norvane::article {
namespace {

using dom::Node;

// Relative image sources below resolve against this address: its directory is /post/, so
// images/a.png becomes /post/images/a.png.
url::Url page_address() { return *url::parse("https://example.com/post/1"); }

// The front of what collect_descendants gathers, or nullptr when no element has the tag.
Node* find_first(Node* root, std::string_view tag) {
  std::vector<Node*> found;
  dom::collect_descendants(root, tag, found);
  return found.empty() ? nullptr : found.front();
}

// Serializes only a node's children, so the expected strings leave out the node's own tag.
std::string children_html(const Node* node) {
  std::string out;
  dom::serialize_children(node, out);
  return out;
}

// ---- preparation ----

TEST(ArticleStrip, WrapsTextAfterTwoLineBreaks) {
  struct Case {
    const char* body;
    const char* expected;
  };
  // Text that follows two consecutive br elements is wrapped in a p, with its spaces kept, and a
  // single br wraps nothing. Whitespace and a comment between the breaks and the text are skipped
  // over, but an element, as with the span, stops the wrapping.
  const Case cases[] = {
      {"a<br>b<br>c", "a<br>b<br><p>c</p>"},
      {"x<br><br>y<br><br>z", "x<br><br><p>y</p><br><br><p>z</p>"},
      {"<br><br><span></span>q", "<br><br><span></span>q"},
      {"<br><br> kept as written ", "<br><br><p> kept as written </p>"},
      {"<br><br> <!-- c -->t", "<br><br> <!-- c --><p>t</p>"},
      // A detached element still breaks the run of line breaks.
      {"<br><script>x</script><br>s", "<br><br>s"},
      {"<br><br><script>x</script>s", "<br><br>s"},
  };
  for (const Case& c : cases) {
    auto document = dom::parse_html(std::string("<body>") + c.body);
    std::string title;
    // strip_pass returns false for each of these bodies; title collects any title text the pass
    // meets.
    EXPECT_FALSE(strip_pass(document->root(), title));
    EXPECT_EQ(children_html(find_first(document->root(), "body")), c.expected) << c.body;
  }
}

TEST(ArticleStrip, DropsFurnitureByIdAndClassAndCollectsTitles) {
  struct Case {
    const char* html;
    const char* body;
    const char* title;
  };
  // An id of sidebar removes the div even with class main. The class comment-article is kept, and
  // Sidebar with a capital is kept, so the match is case-sensitive. The body keeps its place
  // despite its id and class. Title text is trimmed and concatenated, the title inside svg
  // included, while a title inside a removed div is never collected.
  const Case cases[] = {
      {"<title> My Page </title><div id=sidebar class=main>x</div>", "", "My Page"},
      {"<div class=comment-article>x</div>", "<div class=\"comment-article\">x</div>", ""},
      {"<div class=Sidebar>x</div>", "<div class=\"Sidebar\">x</div>", ""},
      {"<body id=sidebar class=footer><p>x", "<p>x</p>", ""},
      {"<title>Head</title><svg><title>Graphic</title></svg>", "<svg><title>Graphic</title></svg>",
       "HeadGraphic"},
      {"<div class=menu><title>Hidden</title></div><p>x", "<p>x</p>", ""},
      {"<script>s</script><style>p{}</style><link rel=x><p>y", "<p>y</p>", ""},
  };
  for (const Case& c : cases) {
    auto document = dom::parse_html(c.html);
    std::string title;
    strip_pass(document->root(), title);
    EXPECT_EQ(children_html(find_first(document->root(), "body")), c.body) << c.html;
    EXPECT_EQ(title, c.title) << c.html;
  }
}

// ---- scores ----

TEST(ArticleScore, ContentScoreCountsPunctuationAndLength) {
  struct Case {
    std::string text;
    float score;
  };
  // Traced from the cases: a base of 1, one per comma or sentence mark except a comma between
  // digits, the three dots of ... adding only one, and one per 100 characters up to 3. So 299 x's
  // give 1 + 2 = 3, 300 give 1 + 3 = 4 and 5000 stay at 4. The paragraph with a b child scores
  // just 1 although its text has a period.
  const Case cases[] = {
      {"Hello, world. Yes!", 4.0f},
      {"1,000", 1.0f},
      {"...", 2.0f},
      {"你好，世界。", 3.0f},
      {std::string(299, 'x'), 3.0f},
      {std::string(300, 'x'), 4.0f},
      {std::string(5000, 'x'), 4.0f},
      {"Hello. <b>World</b>", 1.0f},
      {"a.\nb", 2.0f},
      {"Why? Now! 3,5 and 3, 5", 4.0f},
  };
  for (const Case& c : cases) {
    auto document = dom::parse_html("<p>" + c.text + "</p>");
    EXPECT_EQ(content_score(find_first(document->root(), "p")), c.score) << c.text;
  }
}

TEST(ArticleScore, BaseScoreAndClassWeight) {
  struct Case {
    const char* html;
    const char* tag;
    float weight;
    float base;
  };
  // The base is the tag's own score plus the class weight. A div is 5, so article-content gives 5
  // + 25 = 30. An article is 10, and story in both id and class gives 10 + 50 = 60. A blockquote
  // is 3, so widget gives 3 - 25 = -22. post-comments, and id main with class footer, both weigh
  // 0.
  const Case cases[] = {
      {"<table><tr><th>x</th></tr></table>", "th", 0.0f, 5.0f},
      {"<table><tr><td>x</td></tr></table>", "td", 0.0f, 0.0f},
      {"<form></form>", "form", 0.0f, -3.0f},
      {"<div class=post-comments></div>", "div", 0.0f, 5.0f},
      {"<div id=main class=footer></div>", "div", 0.0f, 5.0f},
      {"<div class=article-content></div>", "div", 25.0f, 30.0f},
      {"<article id=story class=story></article>", "article", 50.0f, 60.0f},
      {"<blockquote class=widget></blockquote>", "blockquote", -25.0f, -22.0f},
      {"<div class=recommend></div>", "div", -25.0f, -20.0f},
  };
  for (const Case& c : cases) {
    auto document = dom::parse_html(c.html);
    Node* node = find_first(document->root(), c.tag);
    EXPECT_EQ(class_weight(node), c.weight) << c.html;
    EXPECT_EQ(tag_base_score(node), c.base) << c.html;
  }
}

TEST(ArticleScore, BlockTest) {
  struct Case {
    const char* html;
    const char* tag;
    bool block;
  };
  // A p needs at least 20 characters. A div with 25 characters is a block with a span child but
  // not with an img. A section whose text sits in a child p is not one, and neither is a span.
  const Case cases[] = {
      {"<p>1234567890123456789</p>", "p", false},
      {"<p>12345678901234567890</p>", "p", true},
      {"<div>1234567890123456789012345<span></span></div>", "div", true},
      {"<div>1234567890123456789012345<img></div>", "div", false},
      {"<section><p>12345678901234567890</p></section>", "section", false},
      {"<span>12345678901234567890</span>", "span", false},
  };
  for (const Case& c : cases) {
    auto document = dom::parse_html(c.html);
    EXPECT_EQ(block_test(find_first(document->root(), c.tag)), c.block) << c.html;
  }
}

TEST(ArticleScore, ParagraphRaisesParentAndGrandparent) {
  // After strip_pass, ids follow child positions: / is the document, 0 the html element, 1 the
  // body, then 0 for the article and 0 for the div. Only the paragraph's parent and grandparent
  // enter the table, the grandparent taking half the parent's share, 2 against 4.
  auto document = dom::parse_html("<body><article><div><p>Hello, world. Yes! Good</p></div></article>");
  std::string title;
  strip_pass(document->root(), title);
  CandidateTable table;
  NodeRegistry registry;
  candidate_search("/", document->root(), table, registry);
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table.at("/0\\1\\0\\0").score, 13.0f);  // the div: 5 + 4 + 4
  EXPECT_EQ(table.at("/0\\1\\0").score, 16.0f);     // the article: 10 + 2 + 4
  EXPECT_EQ(table.at("/0\\1\\0").node->tag, "article");
}

// A root child is joined with / and deeper children with a backslash. The table iterates in byte
// order of ids, so /10 comes before /1\0 because '0' (0x30) sorts below the backslash (0x5C), and
// /1\10 before /1\9.
TEST(ArticleScore, IdsAndTheirOrder) {
  EXPECT_EQ(child_id("/", 1), "/1");
  EXPECT_EQ(child_id("/1", 3), "/1\\3");
  EXPECT_EQ(child_id("/1\\3", 12), "/1\\3\\12");
  EXPECT_EQ(parent_id("/1\\3\\12"), "/1\\3");
  EXPECT_EQ(parent_id("/1"), "/");
  EXPECT_EQ(parent_id("/"), std::nullopt);
  std::vector<std::string> order;
  CandidateTable table;
  for (const char* id : {"/2", "/1\\0", "/10", "/1", "/1\\9", "/1\\10"}) table[id] = {nullptr, 0.0f};
  for (const auto& [id, record] : table) order.push_back(id);
  EXPECT_EQ(order, (std::vector<std::string>{"/1", "/10", "/1\\0", "/1\\10", "/1\\9", "/2"}));
}

// ---- choice ----

TEST(ArticleChoice, EqualScoresGoToTheFirstIdInByteOrder) {
  // With equal scores the winner is the id first in byte order: /1\10 precedes /1\2 because '1'
  // sorts before '2', although the tenth child comes later in the page.
  dom::Document document;
  auto container = [&](const char* text) {
    Node* div = document.create_element(dom::Namespace::html, "div");
    dom::append_child(div, document.create_text(text));
    return div;
  };
  Node* second = container("second in the page");
  Node* tenth = container("tenth in the page");
  CandidateTable table;
  table["/1\\2"] = {second, 20.0f};
  table["/1\\10"] = {tenth, 20.0f};
  TopCandidate top = pick_top_candidate(table, document.root());
  EXPECT_EQ(top.id, "/1\\10");
  EXPECT_EQ(top.node, tenth);
}

// pick_top_candidate rescales each candidate by the share of its text that is not link text. The
// div that is all link drops from 50 to 0, so the mixed div wins with a lower raw score.
TEST(ArticleChoice, LinkDensityDiscountsEveryCandidate) {
  auto document = dom::parse_html(
      "<div id=a><a href=x>all of this text is a link</a></div>"
      "<div id=b>twenty characters <a href=y>and five</a></div>");
  Node* links = find_first(document->root(), "div");
  Node* mixed = links->parent->children[1];
  CandidateTable table;
  table["/0\\1\\0"] = {links, 50.0f};
  table["/0\\1\\1"] = {mixed, 10.0f};
  TopCandidate top = pick_top_candidate(table, document->root());
  EXPECT_EQ(top.node, mixed);
  EXPECT_EQ(table.at("/0\\1\\0").score, 0.0f);
  // 8 of 25 characters in the link: 10 x (1 - 8/25) in floats.
  EXPECT_EQ(table.at("/0\\1\\1").score, 10.0f * (1.0f - 8.0f / 25.0f));
}

// No candidate above 0, so the document root itself is chosen, with id /.
TEST(ArticleChoice, NoPositiveCandidateChoosesTheDocument) {
  dom::Document document;
  CandidateTable table;
  table["/0"] = {document.root(), 0.0f};
  EXPECT_EQ(pick_top_candidate(table, document.root()).id, "/");
}

// ---- cleaning ----

TEST(ArticleClean, UsefulnessTest) {
  const std::string p = "<p>a paragraph of text long enough</p>";
  const std::string img = "<img src=a.png>";
  auto repeat = [](const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
  };
  const std::string items = repeat("<li>item</li>", 102);
  const std::string words25 = "1234567890123456789012345";
  using enum Uselessness;
  // Each case sits on one side of one threshold. Three images against two paragraphs fail where
  // two images pass, and 102 li fail in a div but not in a ul. Two inputs in a form fail where one
  // passes, and a 24-character table fails as short text where 25 passes. 10 link characters in 40
  // fail, unless the class content lifts the weight. One embed fails under 35 characters, two fail
  // even at 35. Twenty characters of direct text save three images; the same text inside a span
  // does not.
  const std::vector<std::pair<std::string, Uselessness>> cases = {
      {"<div class=widget>" + repeat(p, 5) + "</div>", negative_score},
      {"<div>" + repeat(p, 2) + repeat(img, 3) + "</div>", images},
      {"<div>" + repeat(p, 2) + repeat(img, 2) + "</div>", none},
      {"<div>" + p + items + "</div>", list_items},
      {"<ul>" + p + items + "</ul>", none},
      {"<form>" + repeat(p, 3) + "<input><input></form>", inputs},
      {"<form>" + repeat(p, 3) + "<input></form>", none},
      {"<table><tr><td>" + words25.substr(1) + "</td></tr></table>", short_text},
      {"<table><tr><td>" + words25 + "</td></tr></table>", none},
      {"<div>abcdefghijklmnopqrstuvwxyz1234<a href=x>0123456789</a></div>", links},
      {"<div class=content>abcdefghijklmnopqrstuvwxyz1234<a href=x>0123456789</a></div>", none},
      // Exactly 0.2 in floats is not above the limit.
      {"<div>abcdefghijklmnopqrstuvwxyz123456<a href=x>01234567</a></div>", none},
      {"<div>1234567890123456789012345678901234<embed></div>", embeds},
      {"<div>12345678901234567890123456789012345<embed></div>", none},
      {"<div>12345678901234567890123456789012345<embed><embed></div>", embeds},
      {"<div>12345678901234567890" + repeat(p, 1) + repeat(img, 3) + "</div>", none},
      {"<div><span>12345678901234567890</span>" + p + repeat(img, 3) + "</div>", images},
      {"<div>1234567890123456789" + p + repeat(img, 3) + "</div>", images},
  };
  for (const auto& [html, rule] : cases) {
    auto document = dom::parse_html(html);
    Node* body = find_first(document->root(), "body");
    Node* node = body->children.front();
    EXPECT_EQ(uselessness("/0\\1\\0", node, CandidateTable{}), rule) << html;
    // usefulness_test is true exactly when uselessness names a rule, that is, when the node should
    // go.
    EXPECT_EQ(usefulness_test("/0\\1\\0", node, CandidateTable{}), rule != none) << html;
  }
}

// At a candidate score of 25 the widget div passes and at 24.5 it fails, so its candidate score
// offsets the -25 weight of widget, with zero as the boundary.
TEST(ArticleClean, CandidateScoreCountsInTheUsefulnessTest) {
  auto document = dom::parse_html("<div class=widget><p>a paragraph of text long enough</p></div>");
  Node* div = find_first(document->root(), "div");
  CandidateTable table;
  table["/0\\1\\0"] = {div, 25.0f};
  EXPECT_FALSE(usefulness_test("/0\\1\\0", div, table));
  table["/0\\1\\0"] = {div, 24.5f};
  EXPECT_TRUE(usefulness_test("/0\\1\\0", div, table));
}

TEST(ArticleClean, FixImageSourceAgainstThePage) {
  struct Case {
    const char* img;
    bool kept;
    const char* src;
  };
  // Relative and root-relative sources are resolved against the page. Protocol-relative, absolute
  // and unparseable sources are left exactly as written, dot segments and bad escapes included. An
  // img without src makes fix_image_src return false.
  const Case cases[] = {
      {"<img src=images/a.png>", true, "https://example.com/post/images/a.png"},
      {"<img src=/a.png>", true, "https://example.com/a.png"},
      {"<img src=//cdn.example.org/b.png>", true, "//cdn.example.org/b.png"},
      {"<img src=http://other.example/../c.png>", true, "http://other.example/../c.png"},
      {"<img src=https://other.example/d%zz.png>", true, "https://other.example/d%zz.png"},
      {"<img src=ftp://[bad/e.png>", true, "ftp://[bad/e.png"},
      {"<img alt=x>", false, nullptr},
  };
  url::Url page = page_address();
  for (const Case& c : cases) {
    auto document = dom::parse_html(c.img);
    Node* img = find_first(document->root(), "img");
    EXPECT_EQ(fix_image_src(img, page), c.kept) << c.img;
    if (c.src != nullptr) {
      EXPECT_EQ(dom::attribute_value(img, "src"), c.src) << c.img;
    }
  }
}

TEST(ArticleClean, EmptyBlocksGo) {
  struct Case {
    const char* inside;
    const char* kept;
  };
  // An li whose only child is an empty p goes with it, yet the dl whose dt and dd go is kept
  // empty. A p holding a br stays but a div holding one goes, a span stays and a canvas goes. A p
  // of spaces and a no-break space counts as empty.
  const Case cases[] = {
      {"<ol><li><p></p></li><li>x</li></ol>", "<ol><li>x</li></ol>"},
      {"<p><br></p>", "<p><br></p>"},
      {"<div><br></div>", ""},
      {"<span></span>", "<span></span>"},
      {"<canvas></canvas>", ""},
      {"<section><p> \xC2\xA0</p><dl><dt></dt><dd><div></div></dd></dl></section>",
       "<section><dl></dl></section>"},
  };
  url::Url page = page_address();
  for (const Case& c : cases) {
    auto document = dom::parse_html(std::string("<body><article>") + c.inside + "</article>");
    Node* article = find_first(document->root(), "article");
    final_clean_pass("/0\\1\\0", article, page, CandidateTable{});
    EXPECT_EQ(children_html(article), c.kept) << c.inside;
  }
}

// The h1, noscript, header, footer, aside, object, meta, comment and loose whitespace all go, and
// the h2 stays without its id. class is dropped from every element while data-k and href remain.
// The image source is resolved, and the alt value's > is escaped on output.
TEST(ArticleClean, DropsFurnitureAndAttributesInsideTheChosenNode) {
  auto document = dom::parse_html(
      "<body><div id=x class=widget style=y>"
      "<h1>Headline</h1><h2 id=sub>Subhead</h2>"
      "<noscript><p>enable</p></noscript><header>h</header><footer>f</footer><aside>a</aside>"
      "<object>o</object><meta name=m><!-- note -->\xC2\xA0 "
      "<p class=lead data-k=v>Text with <a href=/x class=l>a link</a> in it.</p>"
      "<img src=pic.png alt=\"a>b\" class=i>"
      "</div>");
  Node* div = find_first(document->root(), "div");
  // The chosen node stays although it would fail the usefulness test.
  ASSERT_TRUE(usefulness_test("/0\\1\\0", div, CandidateTable{}));
  final_clean_pass("/0\\1\\0", div, page_address(), CandidateTable{});
  EXPECT_TRUE(div->attributes.empty());
  EXPECT_EQ(children_html(div),
            "<h2>Subhead</h2><p data-k=\"v\">Text with <a href=\"/x\">a link</a> in it.</p>"
            "<img src=\"https://example.com/post/pic.png\" alt=\"a&gt;b\">");
}

// ---- the whole extraction ----

TEST(ArticleExtract, EmptyPageGivesTheWholeDocument) {
  struct Case {
    const char* html;
    const char* content;
  };
  // With nothing worth choosing, the whole serialized document is the content, doctype included,
  // and the title stays empty.
  const Case cases[] = {
      {"", "<html><head></head><body></body></html>"},
      {"<!DOCTYPE html>", "<!DOCTYPE html><html><head></head><body></body></html>"},
      {"<p>too short to count</p>", "<html><head></head><body><p>too short to count</p></body></html>"},
  };
  for (const Case& c : cases) {
    ExtractionResult result = extract_article(c.html, page_address());
    EXPECT_EQ(result.title, "");
    EXPECT_EQ(result.content, c.content) << c.html;
  }
  EXPECT_EQ(extract_article("", page_address()).text, "");
}

// Content is the chosen div's children without the newline text between them; text joins the
// paragraphs' text with no separator.
TEST(ArticleExtract, TextAndContentOfTheChosenNode) {
  ExtractionResult result = extract_article(
      "<html><head><title>The Story</title></head><body>"
      "<div><p>First paragraph of the story.</p>\n<p>Second paragraph of the story.</p></div>"
      "</body></html>",
      page_address());
  EXPECT_EQ(result.title, "The Story");
  EXPECT_EQ(result.content, "<p>First paragraph of the story.</p><p>Second paragraph of the story.</p>");
  EXPECT_EQ(result.text, "First paragraph of the story.Second paragraph of the story.");
}

// Twenty navigation links lose to six comma-rich paragraphs, and the share div inside the chosen
// container is cleaned out of the content.
TEST(ArticleExtract, PicksTheArticleOverNavigation) {
  std::string paragraph = "<p>This sentence, with commas, adds to the score of its container. It goes on.</p>";
  std::string html = "<title>News</title><body><div class=nav><ul>";
  for (int i = 0; i < 20; ++i) html += "<li><a href=/s" + std::to_string(i) + ">Another story link here</a></li>";
  html += "</ul></div><div class=post-body>";
  for (int i = 0; i < 6; ++i) html += paragraph;
  html += "<div class=share><a href=/tw>Tweet this</a></div></div><div id=footer>About us</div>";
  ExtractionResult result = extract_article(html, page_address());
  std::string expected;
  for (int i = 0; i < 6; ++i) expected += paragraph;
  EXPECT_EQ(result.content, expected);
  EXPECT_EQ(result.title, "News");
}

// depth divs around inner; the reserve covers the 5 + 6 bytes of each open and close tag.
std::string nested(size_t depth, const std::string& inner) {
  std::string html;
  html.reserve(depth * 11 + inner.size());
  for (size_t i = 0; i < depth; ++i) html += "<div>";
  html += inner;
  for (size_t i = 0; i < depth; ++i) html += "</div>";
  return html;
}

TEST(ArticleExtract, DeepPagesAreRefusedBeforeParsingAndRealDepthsWork) {
  // Refusal comes for nesting beyond kMaxNesting, far beyond or by one, and for size beyond
  // kMaxPageBytes; 2000 levels pass and the deepest paragraph is still found.
  EXPECT_THROW(extract_article(nested(100000, "x"), page_address()), PageRefused);
  EXPECT_THROW(extract_article(nested(kMaxNesting + 1, "x"), page_address()), PageRefused);
  ExtractionResult result = extract_article(
      nested(2000, "<p>The article sits at the bottom of a very deep page, still found.</p>"),
      page_address());
  EXPECT_EQ(result.text, "The article sits at the bottom of a very deep page, still found.");
  EXPECT_THROW(extract_article(std::string(kMaxPageBytes + 1, ' '), page_address()), PageRefused);
}

TEST(ArticleExtract, NestingDepthIsTheDepthTheTreeBuilderBuilds) {
  struct Case {
    const char* html;
    size_t depth;
  };
  // The depth counts elements the tree builder would hold open, not tags written: void elements
  // count nothing, comments and script text open nothing, and tag names match regardless of case.
  const Case cases[] = {
      {"<div><div></div><div><span>x</span></div></div>", 3},
      // Implied end tags: each p, li and cell closes the one before.
      {"<p><p><p><li><li><td><td>", 1},
      {"<ul><li><p>a<li><p>b</ul>", 3},
      {"<table><td>a<td>b<tr><td>c</table>", 4},  // tbody and tr are implied
      {"<br><img><input><hr><meta>", 0},
      {"<!-- <div><div><div> --><div>", 1},
      {"<script><div><div></script><b>", 1},
      {"<DIV><Div></div></DIV>", 2},
      {"a < b and <3 <", 0},
      // Self-closing SVG elements open nothing; in HTML the slash is ignored.
      {"<svg><path d='M0 0'/><circle r=2 /></svg><svg><g><path/></g></svg>", 2},
      {"<div/><div/><div/>", 3},
      {"<span><svg><g></svg></span><span>", 3},  // the svg end tag closes the g
      {"<svg><g><div>x<div>", 2},  // a div leaves the graphic
      {"<math><mi>x</mi><mi>y</mi></math><i>", 2},
      // An end tag with a block between it and its element is ignored.
      {"<span><div></span><i>", 3},
      {"<div><ul><li></div><div>", 3},
      // Formatting elements closed by a paragraph's end open again in the
      // next one; at most three alike are kept (six levels without that rule).
      {"<p><b><i>x</p><p>y", 3},
      {"<p><b class=1>x</p><p><b class=2>y</p><p>z", 3},
      {"<p><b>1</p><p><b>2</p><p><b>3</p><p><b>4</p><p><b>5</p><p>z", 5},
      {"<a href=1>one<a href=2>two<a href=3>three", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(dom::nesting_depth(c.html, 100), c.depth) << c.html;
}

TEST(ArticleExtract, NestingDepthOfAShallowPageWithThousandsOfIcons) {
  // Each li closes the one before and each path closes itself, so the depth stays ul, li, a, svg =
  // 4 however many icons follow.
  std::string html = "<ul>";
  for (int i = 0; i < 5001; ++i) html += "<li><a href=/><svg><path d=\"M0 0\"/><circle r=\"2\"/></svg></a>";
  EXPECT_EQ(dom::nesting_depth(html + "</ul>", kMaxNesting), 4u);
}

}  // namespace
}  // namespace norvane::article
