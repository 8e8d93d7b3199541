// The tree and its serializer against parse5 (a parser that follows the HTML
// Standard, run with scripting enabled): gumbo parses as if scripting were
// off and leaves out the doctype node, template contents, SVG's name case
// and the prefixes of foreign attributes, so every one of those repairs is
// checked against the standard's tree, on small snippets that single each
// one out and on the real pages of the shared corpus.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "article/dom/nesting.h"
#include "article/dom/parse.h"
#include "article/dom/queries.h"
#include "article/dom/serialize.h"
#include "test_support.h"

namespace norvane::article::dom {
namespace {

std::string serialize_document(std::string_view html) {
  auto document = parse_html(html);
  std::string out;
  serialize_children(document->root(), out);
  return out;
}

// parse5's serialization of each file, through one node process.
std::vector<std::string> reference_serializations(const std::vector<std::string>& paths) {
  std::string command = std::string("NORVANE_SOURCE_DIR='") + NORVANE_SOURCE_DIR + "' node '" +
                        NORVANE_SOURCE_DIR + "/tests/native/parse5_reference.mjs'";
  for (const std::string& path : paths) command += " '" + path + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string output;
  char block[1 << 16];
  size_t n;
  while ((n = std::fread(block, 1, sizeof block, pipe)) > 0) output.append(block, n);
  EXPECT_EQ(::pclose(pipe), 0);
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(nlohmann::json::parse(output.substr(start, end - start)).get<std::string>());
  }
  return lines;
}

struct Snippet {
  const char* name;
  const char* html;
};

const Snippet kSnippets[] = {
    {"empty", ""},
    {"noscript in head stays in the head as text",
     "<html><head><noscript><link rel=x><img src=p.gif></noscript><title>T</title></head><body>b"},
    {"several noscripts in the head", "<head><noscript><img src=a></noscript><meta charset=utf-8>"
                                      "<noscript><img src=b></noscript><title>T</title><p>x"},
    {"noscript in body is raw text", "<body><p>a<noscript><p>b</p><!-- c --></noscript><p>d"},
    {"noscript after an explicit head end", "<head><title>t</title></head><noscript><i>x</i></noscript><p>y"},
    {"noscript end inside a comment ends it", "<p><noscript><!--</noscript><noscript>a</noscript>-->"},
    {"noscript never closed", "<p>x<noscript><b>y"},
    {"noscript in a table is fostered", "<table><tr><td>1</td><noscript><b>n</b></noscript></tr></table>"},
    {"noscript in a template", "<head><template><noscript><td>x</noscript></template></head><p>z"},
    {"noscript inside svg is foreign", "<svg><noscript><circle/></noscript></svg>"},
    {"template contents", "<template><td>1</td><tr><td>2</td></tr></template><p>after"},
    {"nested templates", "<body><template><p>a<template><b>b</b></template></template>"},
    {"foster parenting", "<table>a<tr><td>x</td></tr>b<div>c</div></table>"},
    {"svg names and attributes",
     "<svg viewbox='0 0 1 1' xlink:href=a xml:lang=en xmlns:xlink=http://www.w3.org/1999/xlink>"
     "<foreignObject><clipPath></clipPath></foreignObject><lineargradient/><textPath/></svg>"},
    {"mathml", "<math definitionurl=u><mi>x</mi><annotation-xml encoding=text/html><p>q</p>"
               "</annotation-xml></math>"},
    {"doctype after a comment", "<!-- first --><!DOCTYPE html><!-- second --><p>x"},
    {"doctype with identifiers",
     "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" \"x\"><p>x"},
    {"byte-order mark", "\xEF\xBB\xBF<p>bom"},
    {"malformed utf-8", "<p>a\xFF\xC3(b\xE2\x82</p>"},
    {"adjacent text merged", "<p>a<!---->b</p><table>x<tr>y</table>"},
    {"escaping", "<p title='a\"b&c\xC2\xA0<d>'>1 &lt; 2 &amp; 3&nbsp;4 \"q\"</p>"
                 "<script>if (a < b && c) {}</script><style>p>q{}</style><xmp><b></xmp>"},
    {"adoption agency", "<b>1<p>2</b>3</p><a href=x>4<div>5</a>6</div>"},
    {"void and raw elements", "<br><img src=a><input><textarea>\n<b>t</textarea><pre>\n\nx</pre>"},
    {"head content after body", "<p>x</p></body></html><!-- after --><title>late</title>"},
    {"frameset", "<frameset><frame src=a><noframes><p>x</noframes></frameset>"},
    {"select", "<select><option>1<noscript>n</noscript><option>2</select>"},
    {"plaintext", "<p>a<plaintext><b>rest"},
    {"cr lf", "<p>a\r\nb\rc</p>"},
    {"attribute upper case and duplicates", "<DIV ID=a id=b Class=c>x</DIV>"},
    {"search closes a paragraph", "<p><search>x</search>"},
    {"dialog closes a paragraph", "<p>x<dialog>y</dialog>"},
    {"hr in a select", "<select><hr><option>"},
    {"hr in a select closes the option", "<select><option>1<hr><option>2</select><p>after"},
    {"isindex is an ordinary element", "<isindex prompt=x>"},
    {"menuitem is an ordinary element", "<menuitem>a</menuitem>b"},
    {"search and isindex as text stay", "<!-- <search> --><textarea><isindex></textarea><p title='<dialog>'>t"},
};

TEST(ArticleDom, MatchesParse5OnSnippets) {
  testing::TempDir dir;
  std::vector<std::string> paths;
  for (size_t i = 0; i < std::size(kSnippets); ++i) {
    paths.push_back(dir / ("s" + std::to_string(i) + ".html"));
    testing::write_bytes(paths.back(), kSnippets[i].html);
  }
  std::vector<std::string> expected = reference_serializations(paths);
  ASSERT_EQ(expected.size(), std::size(kSnippets));
  for (size_t i = 0; i < std::size(kSnippets); ++i) {
    EXPECT_EQ(serialize_document(kSnippets[i].html), expected[i]) << kSnippets[i].name;
  }
}

// Pages where gumbo's own tokenizer or tree builder departs from the
// standard in ways the adapter does not repair: an attribute name after a
// line break that starts with a quote is joined to the name before it
// (salon-1), and an end tag of an unknown element closes the nearest
// unknown element whatever its name (ehow-2, with "a0:a" and "a0:img").
const char* const kKnownDepartures[] = {"ehow-2.html", "salon-1.html"};

TEST(ArticleDom, MatchesParse5OnCorpusPages) {
  const std::filesystem::path corpus = NORVANE_SOURCE_DIR "/../shared/corpus/web-pages";
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus of web pages beside the checkout";
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    std::string name = entry.path().filename().string();
    if (std::find(std::begin(kKnownDepartures), std::end(kKnownDepartures), name) !=
        std::end(kKnownDepartures)) {
      continue;
    }
    paths.push_back(entry.path().string());
  }
  std::sort(paths.begin(), paths.end());
  ASSERT_GT(paths.size(), 100u);
  std::vector<std::string> expected = reference_serializations(paths);
  ASSERT_EQ(expected.size(), paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    EXPECT_EQ(serialize_document(testing::read_bytes(paths[i])), expected[i]) << paths[i];
  }
}

}  // namespace
}  // namespace norvane::article::dom
