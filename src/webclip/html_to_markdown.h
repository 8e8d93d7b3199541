#pragma once
// HTML to Markdown for clipped pages: an ordered chain of pattern
// replacements over the text, with no document tree. The order of the steps
// decides the output, odd results on real pages included.

#include <string>
#include <string_view>

namespace norvane::webclip {

// Replaces the fourteen character references the clipper knows, one kind
// after the other ("&amp;" first, so "&amp;lt;" becomes "<"). Others stay.
std::string decode_entities(std::string_view text);

// Removes every tag, then decodes references.
std::string strip_tags(std::string_view text);

// Removes script, style, noscript, nav, header, footer, aside, form, svg and
// iframe blocks, then comments.
std::string clean_html(std::string_view html);

// The Markdown of `html`: code, headings, links, images, emphasis, lists,
// breaks, rules, quotes, paragraphs and divisions rewritten in that order,
// every other tag removed, blank-line runs shortened and the ends trimmed.
std::string html_to_markdown(std::string_view html);

}  // namespace norvane::webclip
