#pragma once
// Markdown to HTML for the exported pages: CommonMark with tables,
// footnotes, strikethrough and task lists, raw HTML passed through.

#include <string>
#include <string_view>

namespace norvane::markdown {

// The document's HTML body. Addresses of links and images are written with
// `escape_address`, footnotes as superscript references and definition blocks.
std::string render_markdown(std::string_view markdown);

// An address as it stands in an href or src attribute: percent-encoded byte
// by byte, except letters, digits and ! # $ % ( ) * + , - . / : ; = ? @ ^ _ ~;
// "&" and "'" become entities. An existing "%" stays, so an encoded address
// is not encoded twice.
std::string escape_address(std::string_view address);

}  // namespace norvane::markdown
