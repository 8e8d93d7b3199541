#include "webclip/html_to_markdown.h"

#include <array>
#include <stdexcept>

#include <fmt/format.h>

#include "webclip/text_patterns.h"

namespace norvane::webclip {
namespace {

// The fixed patterns always compile; a failure here is a programming error.
std::unique_ptr<RE2> must_compile(std::string_view pattern) {
  auto compiled = compile_pattern(pattern);
  if (!compiled) throw std::logic_error(fmt::format("pattern does not compile: {}", pattern));
  return compiled;
}

// The blocks no clip keeps. Any of the names closes any other, and the
// start tag's name must end at a word boundary: the character after it is
// ">" or one that is not a word character.
std::unique_ptr<RE2> removal_pattern() {
  constexpr std::string_view names = "(?:script|style|noscript|nav|header|footer|aside|form|svg|iframe)";
  return must_compile(fmt::format("(?is)<{0}(?:[^>{1}][^>]*)?>.*?</{0}>", names, word_characters()));
}

struct Patterns {
  std::unique_ptr<RE2> removal = removal_pattern();
  std::unique_ptr<RE2> comment = must_compile("(?s)<!--.*?-->");
  std::unique_ptr<RE2> pre_code = must_compile(R"((?is)<pre[^>]*>\s*<code[^>]*>(.*?)</code>\s*</pre>)");
  std::unique_ptr<RE2> pre = must_compile("(?is)<pre[^>]*>(.*?)</pre>");
  std::unique_ptr<RE2> code = must_compile("(?is)<code[^>]*>(.*?)</code>");
  std::array<std::unique_ptr<RE2>, 6> headings = {
      must_compile("(?is)<h1[^>]*>(.*?)</h1>"), must_compile("(?is)<h2[^>]*>(.*?)</h2>"),
      must_compile("(?is)<h3[^>]*>(.*?)</h3>"), must_compile("(?is)<h4[^>]*>(.*?)</h4>"),
      must_compile("(?is)<h5[^>]*>(.*?)</h5>"), must_compile("(?is)<h6[^>]*>(.*?)</h6>")};
  std::unique_ptr<RE2> link = must_compile(R"((?is)<a\s+[^>]*href=["']([^"']+)["'][^>]*>(.*?)</a>)");
  std::unique_ptr<RE2> image_with_alt = must_compile(R"((?is)<img\s+[^>]*src=["']([^"']+)["'][^>]*alt=["']([^"']*)["'][^>]*/?>)");
  std::unique_ptr<RE2> image = must_compile(R"((?is)<img\s+[^>]*src=["']([^"']+)["'][^>]*/?>)");
  std::unique_ptr<RE2> strong = must_compile("(?is)<strong[^>]*>(.*?)</strong>");
  std::unique_ptr<RE2> bold = must_compile("(?is)<b[^>]*>(.*?)</b>");
  std::unique_ptr<RE2> em = must_compile("(?is)<em[^>]*>(.*?)</em>");
  std::unique_ptr<RE2> italic = must_compile("(?is)<i[^>]*>(.*?)</i>");
  std::unique_ptr<RE2> list_item = must_compile("(?is)<li[^>]*>(.*?)</li>");
  std::unique_ptr<RE2> list_open = must_compile("(?is)<(ul|ol)[^>]*>");
  std::unique_ptr<RE2> list_close = must_compile("(?is)</(ul|ol)>");
  std::unique_ptr<RE2> line_break = must_compile(R"((?is)<br\s*/?>)");
  std::unique_ptr<RE2> rule = must_compile(R"((?is)<hr\s*/?>)");
  std::unique_ptr<RE2> blockquote = must_compile("(?is)<blockquote[^>]*>(.*?)</blockquote>");
  std::unique_ptr<RE2> paragraph = must_compile("(?is)<p[^>]*>(.*?)</p>");
  std::unique_ptr<RE2> division = must_compile("(?is)<div[^>]*>(.*?)</div>");
};

const Patterns& patterns() {
  static const Patterns compiled;
  return compiled;
}

// The inside of an element matched by `<name[^>]*>(.*?)</name>`: after
// the first ">" (the start tag's `[^>]*` holds none) and before the last
// "<" (the close tag's, whose name holds none). Found this way, the group
// needs no second matching pass over the element.
std::string_view inside(std::string_view element) {
  const size_t open_end = element.find('>') + 1;
  return element.substr(open_end, element.rfind('<') - open_end);
}

// Replaces every element that `pattern` matches by `replacement(inside)`.
template <typename Replacement>
std::string replace_elements(const RE2& pattern, std::string_view text, Replacement&& replacement) {
  return replace_all_matches(pattern, text, [&](std::string_view element) { return replacement(inside(element)); });
}

// Every occurrence of `from`, left to right, without rescanning the output.
void replace_literal(std::string& text, std::string_view from, std::string_view to) {
  size_t pos = text.find(from);
  if (pos == std::string::npos) return;
  std::string out;
  out.reserve(text.size());
  size_t copied = 0;
  for (; pos != std::string::npos; pos = text.find(from, copied)) {
    out.append(text, copied, pos - copied);
    out.append(to);
    copied = pos + from.size();
  }
  out.append(text, copied);
  text = std::move(out);
}

// A fenced code block around the decoded text.
std::string fenced(std::string_view code) { return "\n\n```\n" + decode_entities(code) + "\n```\n\n"; }

// Each line of the quote's text behind "> ". Lines end at LF (a CR before
// it goes with it); a final LF opens no further line.
std::string quote_block(std::string_view html) {
  const std::string text = strip_tags(html);
  std::string out = "\n\n";
  std::string_view rest = text;
  bool first = true;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    if (!first) out += '\n';
    first = false;
    out += "> ";
    out += line;
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  return out + "\n\n";
}

// Runs of three or more line feeds become two.
std::string shorten_blank_runs(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    if (text[pos] != '\n') {
      out += text[pos++];
      continue;
    }
    size_t end = pos;
    while (end < text.size() && text[end] == '\n') ++end;
    out.append(end - pos >= 3 ? 2 : end - pos, '\n');
    pos = end;
  }
  return out;
}

}  // namespace

std::string decode_entities(std::string_view text) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 14> references = {{
      {"&amp;", "&"},
      {"&lt;", "<"},
      {"&gt;", ">"},
      {"&quot;", "\""},
      {"&#39;", "'"},
      {"&apos;", "'"},
      {"&nbsp;", " "},
      {"&mdash;", "\u2014"},
      {"&ndash;", "\u2013"},
      {"&hellip;", "\u2026"},
      {"&ldquo;", "\u201C"},
      {"&rdquo;", "\u201D"},
      {"&lsquo;", "\u2018"},
      {"&rsquo;", "\u2019"},
  }};
  std::string out(text);
  if (text.find('&') == std::string_view::npos) return out;
  for (const auto& [reference, character] : references) replace_literal(out, reference, character);
  return out;
}

// A tag is "<", at least one character other than ">", then ">": at each
// "<" the first ">" after it closes the tag unless it follows at once.
std::string strip_tags(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t copied = 0;
  for (size_t open = text.find('<'); open != std::string_view::npos; open = text.find('<', open + 1)) {
    const size_t close = text.find('>', open + 1);
    if (close == std::string_view::npos) break;
    if (close == open + 1) continue;
    out.append(text.substr(copied, open - copied));
    copied = close + 1;
    open = close;
  }
  out.append(text.substr(copied));
  return decode_entities(out);
}

std::string clean_html(std::string_view html) {
  const auto& p = patterns();
  return remove_all(*p.comment, remove_all(*p.removal, html));
}

std::string html_to_markdown(std::string_view html) {
  const auto& p = patterns();
  std::string text = clean_html(html);
  text = replace_all(*p.pre_code, text, [](Groups g) { return fenced(g[1]); });
  text = replace_elements(*p.pre, text, fenced);
  text = replace_elements(*p.code, text, [](std::string_view code) { return "`" + decode_entities(code) + "`"; });
  for (size_t level = 1; level <= p.headings.size(); ++level) {
    text = replace_elements(*p.headings[level - 1], text, [level](std::string_view heading) {
      return "\n\n" + std::string(level, '#') + " " + strip_tags(heading) + "\n\n";
    });
  }
  text = replace_all(*p.link, text, [](Groups g) { return "[" + strip_tags(g[2]) + "](" + std::string(g[1]) + ")"; });
  text = replace_all(*p.image_with_alt, text, [](Groups g) { return "![" + std::string(g[2]) + "](" + std::string(g[1]) + ")"; });
  text = replace_all(*p.image, text, [](Groups g) { return "![](" + std::string(g[1]) + ")"; });
  const auto strong = [](std::string_view inner) { return "**" + strip_tags(inner) + "**"; };
  const auto emphasis = [](std::string_view inner) { return "*" + strip_tags(inner) + "*"; };
  text = replace_elements(*p.strong, text, strong);
  text = replace_elements(*p.bold, text, strong);
  text = replace_elements(*p.em, text, emphasis);
  text = replace_elements(*p.italic, text, emphasis);
  text = replace_elements(*p.list_item, text, [](std::string_view item) { return "\n- " + strip_tags(item); });
  const auto line_feed = [](std::string_view) { return std::string_view("\n"); };
  text = replace_all_matches(*p.list_open, text, line_feed);
  text = replace_all_matches(*p.list_close, text, line_feed);
  text = replace_all_matches(*p.line_break, text, line_feed);
  text = replace_all_matches(*p.rule, text, [](std::string_view) { return std::string_view("\n\n---\n\n"); });
  text = replace_elements(*p.blockquote, text, quote_block);
  text = replace_elements(*p.paragraph, text, [](std::string_view inner) { return "\n\n" + strip_tags(inner) + "\n\n"; });
  text = replace_elements(*p.division, text, [](std::string_view inner) { return "\n" + strip_tags(inner) + "\n"; });
  text = strip_tags(text);
  return std::string(trim_white_space(shorten_blank_runs(text)));
}

}  // namespace norvane::webclip
