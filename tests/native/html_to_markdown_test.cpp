/*
 * Table-driven tests for the webclip converters decode_entities, strip_tags, clean_html and
 * html_to_markdown, and for the Unicode-aware helpers in text_patterns. Each case pairs an input
 * with the exact output expected, including quirks the converter keeps on purpose or by its
 * patterns. Examples are bold starting at any tag whose name begins with b, lists losing their
 * nesting, unclosed blocks falling back to plain text, and attributes on br or hr turning them
 * into ordinary stripped tags. The last two tests pin down which characters count as white space
 * and how pattern replacement walks its input.
 */
#include <gtest/gtest.h>

#include "webclip/html_to_markdown.h"
#include "webclip/text_patterns.h"

namespace norvane::webclip {
namespace {

// One conversion: the text given to the function under test and the exact string it must return.
struct Case {
  std::string input;
  std::string output;
};

void expect_all(std::string (*convert)(std::string_view), std::initializer_list<Case> cases) {
  // EXPECT_EQ lets the loop go on after a mismatch, so every failing case is reported with its
  // input rather than only the first.
  for (const auto& c : cases) EXPECT_EQ(convert(c.input), c.output) << "input: " << c.input;
}

TEST(DecodeEntities, ReplacesTheFourteenReferencesInOrderOnce) {
  // Only the fourteen forms listed in the third case are known. Upper-case names, hex and other
  // numeric references, other names and a reference without its semicolon all pass through
  // unchanged, as the last cases show.
  expect_all(decode_entities, {
      {"", ""},
      {"plain text, no references", "plain text, no references"},
      {"&amp;&lt;&gt;&quot;&#39;&apos;&nbsp;&mdash;&ndash;&hellip;&ldquo;&rdquo;&lsquo;&rsquo;",
       "&<>\"'' \u2014\u2013\u2026\u201C\u201D\u2018\u2019"},
      {"&amp;lt;b&amp;gt;", "<b>"},         // "&amp;" goes first, so escaped references decode fully
      {"&amp;amp;", "&amp;"},               // what a pass produced is not read again by that pass
      {"&AMP; &#x27; &#8217; &copy;", "&AMP; &#x27; &#8217; &copy;"},
      {"a&nbsp;b", "a b"},                  // an ordinary space, not U+00A0
      {"&lt", "&lt"},
  });
}

TEST(StripTags, RemovesEveryTagThenDecodes) {
  // Any run from a less-than sign to the next greater-than sign with at least one character
  // between is a tag, even in prose. In "x < y > z" the spaces on either side survive, leaving
  // two. The first less-than sign opens the tag, so "<<a>" goes as a whole.
  expect_all(strip_tags, {
      {"", ""},
      {"no tags here", "no tags here"},
      {"a<b>c</b>d", "acd"},
      {"a<>b", "a<>b"},                     // a tag needs one character between the brackets
      {"<<a>x", "x"},
      {"x < y > z", "x  z"},
      {"a<b", "a<b"},
      {"<p\nclass=\"c\">t</p>", "t"},
      {"&lt;i&gt;kept&lt;/i&gt;", "<i>kept</i>"},
  });
}

TEST(CleanHtml, RemovesTheTenBlockKindsAndComments) {
  // Names match in any letter case, and a start tag may carry attributes. Several removed blocks
  // in a row, including an empty one, all go.
  expect_all(clean_html, {
      {"", ""},
      {"<p>x</p><script>alert(1)</script><!-- note --><p>y</p>", "<p>x</p><p>y</p>"},
      {"<SCRIPT type=\"module\">a</Script>b<Style>s</STYLE>", "b"},
      {"<noscript>n</noscript><aside>a</aside><form>f</form><svg>s</svg><iframe></iframe>z", "z"},
      // The first close tag of any of the ten ends a removal.
      {"<header><nav>menu</nav>rest</header>", "rest</header>"},
      {"<footer>a</script>b</footer>", "b</footer>"},
      // The name must end at a word boundary, and the boundary is Unicode.
      {"<scripts>keep</script>", "<scripts>keep</script>"},
      {"<nav\u00E9>x</nav>", "<nav\u00E9>x</nav>"},
      {"<nav\u00A0class=\"m\">x</nav>y", "y"},
      {"<nav-bar>x</nav>y", "y"},
      // Without any close tag of the ten nothing goes.
      {"<style>body{}", "<style>body{}"},
      {"a<!--\nmulti\nline-->b<!-- unclosed", "ab<!-- unclosed"},
  });
}

TEST(HtmlToMarkdown, BreaksAndBoldFromTheFirstTagThatStartsWithB) {
  // The bold rule's start part accepts any tag whose name begins with b, so in the first case it
  // starts at br and runs to the close of b, swallowing the break. Likewise an input tag starts
  // italics. Only a bare br or hr, with an optional slash and Unicode white space, becomes a
  // break. With attributes they are stripped as plain tags. Dollar signs and backslashes in the
  // matched text are copied literally, not read as back-references.
  expect_all(html_to_markdown, {
      {"one<br>two <b>three</b>", "one**two three**"},
      {"a<br>b<br/>c<br />d<br\u3000/>e", "a\nb\nc\nd\ne"},
      {"a<br class=\"x\">b", "ab"},
      {"a<hr>b<hr/>c", "a\n\n---\n\nb\n\n---\n\nc"},
      {"a<hr class=\"x\">b", "ab"},
      {"<strong>S <i>i</i></strong> <em>e</em> <i>i</i>", "**S i** *e* *i*"},
      {"x<input type=\"t\">y</i>z", "x*y*z"},
      {"<b>$1 \\1 $&</b>", "**$1 \\1 $&**"},
  });
}

TEST(HtmlToMarkdown, HeadingsPerLevel) {
  // Each level gets its own count of hashes and a blank line after it. Tags inside a heading,
  // links included, are stripped to their text. Line breaks inside are kept as they are. A heading
  // with no close tag gets no marker, and its start tag is just stripped.
  expect_all(html_to_markdown, {
      {"<h1>One</h1>", "# One"},
      {"<h2 class=\"t\">Two</h2><h3>Three</h3>", "## Two\n\n### Three"},
      {"<H4>Four</H4>x<h5>Five</h5>x<h6>Six</h6>", "#### Four\n\nx\n\n##### Five\n\nx\n\n###### Six"},
      {"<h2><a href=\"/x\">Linked <em>title</em></a></h2>", "## Linked title"},
      {"<h1>a\n  b</h1>", "# a\n  b"},
      {"<h1>never closed", "never closed"},
  });
}

TEST(HtmlToMarkdown, QuotesLineByLine) {
  // Quoted lines split on a line feed or a CR LF pair, while a lone carriage return stays inside
  // its line. An empty line becomes a bare "> ". Paragraph tags inside a quote are stripped
  // without breaks, and an empty quote leaves only the blank line between its neighbours.
  expect_all(html_to_markdown, {
      {"<blockquote>line one\r\nline two\r\n</blockquote>", "> line one\n> line two"},
      {"<blockquote>a<br>b</blockquote>", "> a\n> b"},
      {"<blockquote>a\n\nb</blockquote>", "> a\n> \n> b"},
      {"<blockquote><p>p1</p><p>p2</p></blockquote>", "> p1p2"},
      {"<blockquote>a\rb</blockquote>", "> a\rb"},
      {"x<blockquote></blockquote>y", "x\n\ny"},
      {"<blockquote cite=\"u\"><a href=\"l\">link</a> <em>it</em></blockquote>", "> [link](l) *it*"},
      // The quote's own start tag is the leftmost that bold's start part matches.
      {"<blockquote><a href=\"l\">link</a> <b>bold</b></blockquote>", "**[link](l) bold**"},
  });
}

TEST(HtmlToMarkdown, ListsWithoutNesting) {
  // Numbering, a start attribute and nesting are all lost: every item becomes a dash line, and an
  // inner list's items join their parent's text. Items without close tags match no item rule, so
  // the last case loses its dashes.
  expect_all(html_to_markdown, {
      {"<ul><li>one</li><li>two <b>bold</b></li></ul>", "- one\n- two **bold**"},
      {"<ol start=\"3\"><li>a</li><li>b</li></ol>", "- a\n- b"},
      {"<ol><li>a<ul><li>b</li></ul></li></ol>", "- ab"},
      {"<ul><li>a<br>b<p>c</p></li></ul>", "- abc"},
      {"<ul><li>a<li>b</ul>", "ab"},
  });
}

TEST(HtmlToMarkdown, LinksAndImages) {
  // An href must be quoted, in single or double quotes, and may follow other attributes and
  // Unicode white space such as U+00A0. An unquoted href or an anchor without one leaves just the
  // text. An img gives its alt only when alt comes after src, data-src is not read as src, an
  // unquoted src drops the image, and an image inside a link is lost.
  expect_all(html_to_markdown, {
      {"<a href=\"https://x.org/a?b=1&amp;c=2\">Go <b>now</b></a>", "[Go now](https://x.org/a?b=1&c=2)"},
      {"<a class=\"c\" href='/rel' title=\"t\">r</a>", "[r](/rel)"},
      {"<a\u00A0href=\"u\">t</a>", "[t](u)"},
      {"<a href=\"/rel\"><img src=\"i.png\" alt=\"pic\"></a>", "[](/rel)"},
      {"<a name=\"x\">text</a> <a href=unquoted>u</a>", "text u"},
      {"<img src=\"a.png\" alt=\"An A\">", "![An A](a.png)"},
      {"<img alt=\"lost\" src=\"b.png\" />", "![](b.png)"},
      {"<img data-src=\"lazy.png\" src=\"real.png\">", "![](real.png)"},
      {"a<img src=x.png>b", "ab"},
      {"<p>see <a href=\"u\">this</a> and <img src=\"p.png\" alt=\"\"></p>", "see [this](u) and ![](p.png)"},
  });
}

TEST(HtmlToMarkdown, CodeIsDecodedNotStripped) {
  // Entities inside code are decoded and the result goes through the rest of the conversion. Span
  // tags are stripped, emphasis still turns into asterisks, and in the last case an escaped div
  // becomes a real tag whose breaks end up inside the backticks. White space around a code element
  // inside pre is dropped, while indentation of bare pre text is kept.
  expect_all(html_to_markdown, {
      {"<pre><code class=\"lang-js\">if (a &lt; b) {}</code></pre>", "```\nif (a < b) {}\n```"},
      {"<pre>\n  <code>x</code>\n</pre>", "```\nx\n```"},
      {"<pre>  x\n  y</pre>", "```\n  x\n  y\n```"},
      {"<pre><code><span class=\"k\">int</span> <em>x</em></code></pre>", "```\nint *x*\n```"},
      {"Use <code>&amp;</code> here", "Use `&` here"},
      {"<code>&lt;div&gt;x&lt;/div&gt;</code>", "`\nx\n`"},
  });
}

TEST(HtmlToMarkdown, ParagraphsDivisionsAndBlankLines) {
  // Leading and trailing white space, including U+3000 and U+00A0, is trimmed, and three or more
  // line feeds shrink to two. A line holding only a space breaks such a run, so it is kept.
  // References outside the fourteen known ones stay undecoded after navigation is removed. The
  // escaped tag in the fourth case ends up removed, leaving two spaces.
  expect_all(html_to_markdown, {
      {"", ""},
      {"  plain\n\n\n\ntext  \n", "plain\n\ntext"},
      {"a\n\n \n\nb", "a\n\n \n\nb"},
      {"<p>a &lt;b&gt; c</p>", "a  c"},
      {"<p>one</p><p>two</p>", "one\n\ntwo"},
      {"<div><div>a</div>b</div>", "a\nb"},
      {"<p>no close", "no close"},
      {"<nav><a href=\"/\">Home</a></nav><article><p>Body &copy; &#8217;</p></article>", "Body &copy; &#8217;"},
      {"\u3000<p>wide</p>\u00A0", "wide"},
  });
}

TEST(TextPatterns, WordsAndTrimmingUseUnicodeWhiteSpace) {
  // Words are maximal runs of non-white-space characters, so text with no spaces between CJK
  // characters counts as a single word. U+3000, U+00A0 and U+2029 separate words, while the
  // zero-width space U+200B does not.
  EXPECT_EQ(count_words("a  b\nc"), 3u);
  EXPECT_EQ(count_words("\u4E2D\u6587\u6CA1\u6709\u7A7A\u683C"), 1u);
  EXPECT_EQ(count_words(""), 0u);
  EXPECT_EQ(count_words(" \t\n "), 0u);
  EXPECT_EQ(count_words(" a\u3000b\u00A0c\u2029d "), 4u);
  EXPECT_EQ(count_words("zero\u200Bwidth"), 1u);  // not white space
  // Trimming takes U+0085, U+2028, U+3000 and U+205F from both ends, and a string of only U+00A0
  // trims to empty. A trailing space after a two-byte character is cut without splitting that
  // character.
  EXPECT_EQ(trim_white_space("\u0085\u2028 a b \u3000\u205F"), "a b");
  EXPECT_EQ(trim_white_space("\u00A0"), "");
  EXPECT_EQ(trim_white_space("\u00E9 "), "\u00E9");
}

TEST(TextPatterns, ReplacesLeftmostFirstWithoutRescanning) {
  const auto pattern = compile_pattern(R"((?i)<x\s+([a-z]*?)(\d)?>)");
  ASSERT_NE(pattern, nullptr);
  // The pattern ignores case, and its \s matches U+2003, two spaces and a line feed alike. The
  // lazy letters group and the optional digit leave unmatched groups as empty views, so the third
  // match gives two empty fields.
  const auto out = replace_all(*pattern, "<X\u2003ab1><x  c>tail<x\n>", [](Groups g) {
    return "[" + std::string(g[1]) + "|" + std::string(g[2]) + "|<x d>]";
  });
  // The inserted "<x d>" would itself match the pattern, but replacement continues after each
  // match and never rescans output, so it appears three times unchanged.
  EXPECT_EQ(out, "[ab|1|<x d>][c||<x d>]tail[||<x d>]");
  // An invalid pattern yields a null pointer rather than throwing.
  EXPECT_EQ(compile_pattern("(unclosed"), nullptr);
  EXPECT_NE(compile_pattern(R"([^\s>]+)"), nullptr);
}

}  // namespace
}  // namespace norvane::webclip
