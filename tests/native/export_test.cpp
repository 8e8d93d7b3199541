// The export commands: the standalone page, the print page with its image
// rewriting, saving and opening exported pages.

#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>
#include <vector>

#include "commands/export/export_files.h"
#include "commands/export/html_export.h"
#include "commands/export/print_export.h"
#include "markdown/markdown_html.h"
#include "markdown/render_estimate.h"
#include "test_support.h"
#include "unprivileged.h"

namespace norvane {
namespace {

using testing::Commands;
using testing::TempDir;
using testing::eventually;
using testing::read_bytes;
using testing::write_bytes;

// Folder of the export fixtures, ending in a slash so that a file name can be appended directly.
const std::string kFixtures = NORVANE_TEST_FIXTURES "/export/";

// Commands::call takes its arguments as JSON text, so each argument object is serialized first.
std::string args(const nlohmann::json& object) { return object.dump(); }

// The answer of a command that answers text, or its error text.
struct TextAnswer {
  // The command's own success flag, kept apart from the text so that an error answer can still be
  // compared word for word.
  bool ok;
  // The JSON string of the answer, decoded; when the answer is not a string, the raw JSON as
  // returned.
  std::string text;
};
// Records a test failure when no command of that name handled the call, then unwraps a string
// answer. Any other answer, such as null or an object, is returned as its JSON text.
// nlohmann::json::parse throws if the answer is not JSON at all.
TextAnswer call_text(Commands& commands, std::string_view name, const nlohmann::json& arguments) {
  auto answer = commands.call(name, args(arguments));
  EXPECT_TRUE(answer.handled) << name;
  const auto parsed = nlohmann::json::parse(answer.json);
  return {answer.ok, parsed.is_string() ? parsed.get<std::string>() : answer.json};
}

// Runs the test body in another working folder and comes back after.
class WorkingFolder {
 public:
  // The current folder is captured in the member initializer, before the body changes it, so the
  // destructor can always go back.
  explicit WorkingFolder(const std::filesystem::path& folder) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  // Runs even when an ASSERT_ macro returns early from the test body, so a failing test does not
  // leave later tests in the temporary folder.
  ~WorkingFolder() { std::filesystem::current_path(previous_); }

 private:
  std::filesystem::path previous_;
};

// Returns the first count lines with their line feeds: for "a\nb\nc" and a count of 2, end moves
// to 2 and then to 4, giving "a\nb\n".
std::string lines_of(const std::string& text, size_t count) {
  size_t end = 0;
  for (size_t i = 0; i < count; ++i) end = text.find('\n', end) + 1;
  return text.substr(0, end);
}

// ---- The standalone page ------------------------------------------------

TEST(ExportHtml, PageOfEveryConstructMatchesItsGoldenPage) {
  Commands commands;
  // The whole page, head and body, must equal the golden file byte for byte.
  const auto answer = call_text(commands, "export_html", {{"filePath", kFixtures + "constructs.md"}});
  ASSERT_TRUE(answer.ok) << answer.text;
  EXPECT_EQ(answer.text, read_bytes(kFixtures + "constructs.html"));
}

TEST(ExportHtml, EmptyDocumentGivesTheFixedPageByteForByte) {
  TempDir dir;
  // A zero-byte document renders an empty body, leaving only the fixed page around it.
  write_bytes(dir / "empty.md", "");
  Commands commands;
  const auto answer = call_text(commands, "export_html", {{"filePath", dir / "empty.md"}});
  ASSERT_TRUE(answer.ok) << answer.text;
  EXPECT_EQ(answer.text, read_bytes(kFixtures + "empty-page.html"));
  // The head is 50 lines and the body slot follows "<body>" directly.
  EXPECT_EQ(std::count(answer.text.begin(), answer.text.end(), '\n'), 50);
  EXPECT_TRUE(answer.text.ends_with("<body></body>\n</html>"));
  // Line ends in the page are line feeds only.
  EXPECT_EQ(answer.text.find('\r'), std::string::npos);
}

TEST(ExportHtml, BodyFollowsTheHeadWithoutALineFeed) {
  TempDir dir;
  write_bytes(dir / "a.md", "Hi");
  Commands commands;
  const auto answer = call_text(commands, "export_html", {{"filePath", dir / "a.md"}});
  ASSERT_TRUE(answer.ok);
  const auto head = read_bytes(kFixtures + "empty-page.html");
  // The empty page minus its 15-byte tail "</body>\n</html>" ends with "<body>", so the rendered
  // body must begin right there with no line feed in between.
  const auto head_end = head.size() - std::string("</body>\n</html>").size();
  EXPECT_EQ(answer.text, head.substr(0, head_end) + "<p>Hi</p>\n</body>\n</html>");
}

// The body of a one-line document, without the page around it.
std::string body_of(const std::string& markdown) {
  // On a failed rendering, records the failure with the first 40 characters of the input and
  // returns an empty string, so the comparison that follows fails visibly instead of throwing.
  auto body = markdown::render_markdown(markdown);
  EXPECT_TRUE(body.ok()) << markdown.substr(0, 40);
  return body ? std::move(body).value() : std::string();
}

TEST(ExportHtml, RendersOnlyTheFourExtensions) {
  // Of these cases, only strikethrough, task lists and tables get their own markup. Front matter
  // becomes a rule and a setext heading, and math, marks, quotes, definition lists and bare www
  // addresses stay plain text. Raw HTML passes through unchanged. An image address with a space is
  // not an image unless it is written in angle brackets. Addresses get percent escapes (a space
  // becomes %20, a backslash %5C), and alt text keeps only the plain text of its inline content.
  const struct {
    std::string markdown;
    std::string html;
  } cases[] = {
      {"---\ntitle: x\n---\n", "<hr />\n<h2>title: x</h2>\n"},
      {"$x^2$ ==mark== \"q\" --", "<p>$x^2$ ==mark== &quot;q&quot; --</p>\n"},
      {"Term\n: definition", "<p>Term\n: definition</p>\n"},
      {"~~gone~~", "<p><del>gone</del></p>\n"},
      {"- [x] done", "<ul>\n<li><input type=\"checkbox\" checked=\"\" disabled=\"\" /> done</li>\n</ul>\n"},
      {"| a |\n|---|\n| b |", "<table>\n<thead>\n<tr>\n<th>a</th>\n</tr>\n</thead>\n<tbody>\n<tr>\n<td>b</td>\n</tr>\n</tbody>\n</table>\n"},
      {"www.example.com", "<p>www.example.com</p>\n"},
      {"<script>x</script>\n\nt <b>b</b>", "<script>x</script>\n<p>t <b>b</b></p>\n"},
      {"![a](my pic.png)", "<p>![a](my pic.png)</p>\n"},
      {"![a](<my pic.png>)", "<p><img src=\"my%20pic.png\" alt=\"a\" /></p>\n"},
      {"![a](C:\\pics\\x.png)", "<p><img src=\"C:%5Cpics%5Cx.png\" alt=\"a\" /></p>\n"},
      {"![a](C:/pics/x.png)", "<p><img src=\"C:/pics/x.png\" alt=\"a\" /></p>\n"},
      {"![a *b* `c`](x.png \"t>\")", "<p><img src=\"x.png\" alt=\"a b c\" title=\"t&gt;\" /></p>\n"},
      {"[l](<a^b c> 'T')", "<p><a href=\"a^b%20c\" title=\"T\">l</a></p>\n"},
      {"[![i](x.png)](u)", "<p><a href=\"u\"><img src=\"x.png\" alt=\"i\" /></a></p>\n"},
      {"| [l](a^b) |\n|--|", "<table>\n<thead>\n<tr>\n<th><a href=\"a^b\">l</a></th>\n</tr>\n</thead>\n</table>\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(body_of(c.markdown), c.html) << c.markdown;
}

// Emphasis nested a hundred thousand levels deep in an image's text.
TEST(ExportHtml, DeeplyNestedAltTextIsRead) {
  // Four hundred thousand stars around one letter. The alt text is flattened to plain text, so all
  // the emphasis disappears and only "x" is left, however deep the nesting goes.
  const std::string stars(200000, '*');
  EXPECT_EQ(body_of("![" + stars + "x" + stars + "](x.png)"), "<p><img src=\"x.png\" alt=\"x\" /></p>\n");
}

TEST(ExportHtml, FootnotesAreSuperscriptsAndDefinitionBlocks) {
  // Footnotes are numbered in the order of their first reference: [^b] comes first and gets 1,
  // [^a] gets 2, and the second [^b] reuses 1. The definitions come out in that order, not in the
  // order of the source.
  const auto html = body_of("One[^b] two[^a] again[^b].\n\n[^a]: First *def*.\n[^b]: Second.\n");
  EXPECT_EQ(html,
            "<p>One<sup class=\"footnote-reference\"><a href=\"#b\">1</a></sup> two"
            "<sup class=\"footnote-reference\"><a href=\"#a\">2</a></sup> again"
            "<sup class=\"footnote-reference\"><a href=\"#b\">1</a></sup>.</p>\n"
            "<div class=\"footnote-definition\" id=\"b\"><sup class=\"footnote-definition-label\">1</sup>\n"
            "<p>Second.</p>\n</div>\n"
            "<div class=\"footnote-definition\" id=\"a\"><sup class=\"footnote-definition-label\">2</sup>\n"
            "<p>First <em>def</em>.</p>\n</div>\n");
  // No back-reference links and no section wrapper around the definitions.
  EXPECT_EQ(html.find("footnote-backref"), std::string::npos);
  EXPECT_EQ(html.find("<section"), std::string::npos);
}

TEST(ExportHtml, AddressEscapingOfEveryAsciiByte) {
  std::string printable;
  // Every printable ASCII byte, from the space (0x20) to the tilde (0x7E).
  for (char c = 0x20; c < 0x7F; ++c) printable += c;
  EXPECT_EQ(markdown::escape_address(printable),
            "%20!%22#$%&amp;&#x27;()*+,-./0123456789:;%3C=%3E?@ABCDEFGHIJKLMNOPQRSTUVWXYZ%5B%5C%5D^_%60"
            "abcdefghijklmnopqrstuvwxyz%7B%7C%7D~");
  // Control bytes and DEL become an uppercase two-digit escape. "%%%02X" formats 0x0A as "%0A",
  // which with its NUL fits the 4-byte buffer.
  for (int byte : {0x00, 0x01, 0x09, 0x0A, 0x0D, 0x1F, 0x7F}) {
    char expected[4];
    std::snprintf(expected, sizeof expected, "%%%02X", byte);
    EXPECT_EQ(markdown::escape_address(std::string(1, static_cast<char>(byte))), expected) << byte;
  }
  // Non-ASCII text is escaped byte by byte through its UTF-8 form (é is C3 A9), while an escape
  // already present, such as %20, is left as it is.
  EXPECT_EQ(markdown::escape_address("é%20"), "%C3%A9%20");
}

TEST(ExportHtml, ReadFailuresAnswerTheirTexts) {
  TempDir dir;
  std::filesystem::create_directory(dir / "folder");
  // A lone 0xE9 byte is Latin-1 for é but not valid UTF-8.
  write_bytes(dir / "latin.md", "caf\xE9");
  const struct {
    std::string path;
    std::string error;
  } cases[] = {
      {dir / "missing.md", "Read file error: File not found: " + (dir / "missing.md")},
      {"", "Read file error: File not found: "},
      {dir / "folder", "Read file error: Is a directory (os error 21)"},
      {dir / "latin.md", "Read file error: stream did not contain valid UTF-8"},
  };
  Commands commands;
  // Both commands read the document the same way, so each must give the same error text for each
  // case.
  for (const char* command : {"export_html", "export_print_html"}) {
    for (const auto& c : cases) {
      const auto answer = call_text(commands, command, {{"filePath", c.path}});
      EXPECT_FALSE(answer.ok) << command << " " << c.path;
      EXPECT_EQ(answer.text, c.error) << command;
    }
  }
}

TEST(ExportHtml, UntitledNameDoesNotReadAFileOfThatNameElsewhere) {
  TempDir dir;
  // The working folder becomes an empty temporary folder, so a relative name can only resolve to a
  // place that holds no such file.
  WorkingFolder inside(dir.path());
  Commands commands;
  const auto answer = call_text(commands, "export_html", {{"filePath", "未保存文档1.md"}});
  EXPECT_FALSE(answer.ok);
  // The error names the path exactly as it was given, not resolved against any folder.
  EXPECT_EQ(answer.text, "Read file error: File not found: 未保存文档1.md");
}

// ---- The print page -----------------------------------------------------

constexpr std::string_view kPrintTail =
    "</body>\n<script>window.onload=function(){setTimeout(function(){window.print()},300)}</script>\n</html>";

TEST(ExportPrintHtml, EmptyDocumentGivesThePrintPageByteForByte) {
  TempDir dir;
  write_bytes(dir / "empty.md", "");
  Commands commands;
  const auto answer = call_text(commands, "export_print_html", {{"filePath", dir / "empty.md"}});
  ASSERT_TRUE(answer.ok) << answer.text;
  EXPECT_EQ(answer.text, read_bytes(kFixtures + "empty-print-page.html"));
  // The tail is pinned to 101 bytes so that the total size splits exactly into the 1955 bytes
  // before it and the tail itself.
  EXPECT_EQ(kPrintTail.size(), 101u);
  EXPECT_EQ(answer.text.size(), 1955u + kPrintTail.size());
  // The print page's head starts with these five lines, including the zh-CN language and the
  // "Print" title.
  EXPECT_EQ(lines_of(answer.text, 5), "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"UTF-8\">\n<title>Print</title>\n");
}

TEST(ExportPrintHtml, RewritesImagesAsTheTableSays) {
  const struct {
    std::string body;
    std::string expected;
  } cases[] = {
      {R"(<img src=".assets/p.png" alt="a" />)", R"(<img src="file:///C:/docs/.assets/p.png" alt="a" />)"},
      {R"(<img src="https://e.com/x.png" alt="" />)", R"(<img src="https://e.com/x.png" alt="" />)"},
      {R"(<img src="http://e.com/x.png">)", R"(<img src="http://e.com/x.png">)"},
      {R"(<img src="data:image/png;base64,AA">)", R"(<img src="data:image/png;base64,AA">)"},
      {R"(<img src="HTTPS://e.com/x.png">)", R"(<img src="file:///C:/docs/HTTPS://e.com/x.png">)"},
      {R"(<img src="C:/pics/x.png" alt="" />)", R"(<img src="file:///C:/pics/x.png" alt="" />)"},
      {R"(<img src="C:%5Cpics%5Cx.png" alt="" />)", R"(<img src="file:///C:/docs/C:%5Cpics%5Cx.png" alt="" />)"},
      {R"(<img src="\\srv\share\x.png">)", R"(<img src="file:////srv/share/x.png">)"},
      {R"(<img src="/x.png">)", R"(<img src="file:///C:/docs//x.png">)"},
      {R"(<img src="C:a.png">)", R"(<img src="file:///C:/docs/C:a.png">)"},
      {R"(<img src="file:///x.png">)", R"(<img src="file:///C:/docs/file:///x.png">)"},
      {R"(<img src='a.png'>)", R"(<img src='a.png'>)"},
      {R"(<IMG src="a.png">)", R"(<IMG src="a.png">)"},
      {R"(<img src = "a.png">)", R"(<img src = "a.png">)"},
      {R"(<img data-src="a.png" src="b.png">)", R"(<img data-src="file:///C:/docs/a.png" src="b.png">)"},
      {"<img\nsrc=\"a.png\"\nalt=\"x\">", "<img\nsrc=\"file:///C:/docs/a.png\"\nalt=\"x\">"},
      {R"(<p>x <img src="a.png"> y <img src="b.png"></p>)", R"(<p>x <img src="file:///C:/docs/a.png"> y <img src="file:///C:/docs/b.png"></p>)"},
  };
  for (const auto& c : cases) EXPECT_EQ(exporting::rewrite_image_sources(c.body, "C:/docs"), c.expected) << c.body;
}

TEST(ExportPrintHtml, PosixFoldersGiveFileUrlsOfTheFilesNamed) {
  const struct {
    std::string base;
    std::string src;
    std::string url;
  } cases[] = {
      {"/home/u/my docs", ".assets/p.png", "file:///home/u/my%20docs/.assets/p.png"},
      {"/home/u/my docs", "my%20pic.png", "file:///home/u/my%20docs/my%20pic.png"},
      {"/d", "a%23b%3Fc%25.png", "file:///d/a%23b%3Fc%25.png"},
      {"/d", "%41%2e.png", "file:///d/A..png"},
      {"/d", "50% off.png", "file:///d/50%25%20off.png"},
      {"/d", "%E5%9B%BE.png", "file:///d/%E5%9B%BE.png"},
      {"/d", "图.png", "file:///d/%E5%9B%BE.png"},
      {"/d", "sub\\x.png", "file:///d/sub/x.png"},
      {"/d", "C:%5Cpics%5Cx.png", "file:///d/C:%5Cpics%5Cx.png"},
      {"/d", "a&amp;b.png", "file:///d/a&amp;b.png"},
      {"/d", "a%26b%22.png", "file:///d/a%26b%22.png"},
      {"/d", "/abs/x.png", "file:///abs/x.png"},
      {"/d", "C:/pics/x.png", "file:///C:/pics/x.png"},
      {"/d", "https://e.com/x.png", "https://e.com/x.png"},
      {"/", "x.png", "file:///x.png"},
      {"/t/a&b#c", "x.png", "file:///t/a%26b%23c/x.png"},
  };
  for (const auto& c : cases) {
    // Under a POSIX base, the base folder is percent-encoded (space, "&", "#"). Escapes in the
    // address are decoded and encoded again: "%41%2e" comes back as "A." because those characters
    // need no escape, and "%23", "%3F" and "%25" stay escaped. A lone "%" becomes "%25", raw UTF-8
    // and spaces are escaped, and backslashes become slashes. An absolute path or a drive path
    // ignores the base, and the base "/" adds no doubled slash.
    EXPECT_EQ(exporting::rewrite_image_sources("<img src=\"" + c.src + "\">", c.base), "<img src=\"" + c.url + "\">")
        << c.base << " + " << c.src;
  }
}

// The file a file URL names, as read from an HTML attribute, or empty when
// it is not one.
std::string path_of_file_url(std::string url) {
  if (!url.starts_with("file:///")) return {};
  // Undoes the attribute's entity first, so a "%26" decoded afterwards is not mistaken for part of
  // an entity.
  for (size_t at; (at = url.find("&amp;")) != std::string::npos;) url.replace(at, 5, "&");
  std::string path;
  for (size_t i = 7; i < url.size(); ++i) {
    // A "%" too close to the end to be followed by two characters is copied as it is. Otherwise
    // std::stoi reads the two characters as hexadecimal.
    if (url[i] == '%' && i + 2 < url.size()) {
      path += static_cast<char>(std::stoi(url.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      path += url[i];
    }
  }
  return path;
}

std::vector<std::string> image_sources(const std::string& page) {
  std::vector<std::string> sources;
  // Requires a space right before "src", so a data-src attribute is never captured. The lazy match
  // takes the first src of each tag, and the results follow the order of the page.
  const std::regex src(R"re(<img[^>]*? src="([^"]*)")re");
  for (auto it = std::sregex_iterator(page.begin(), page.end(), src); it != std::sregex_iterator(); ++it) sources.push_back((*it)[1]);
  return sources;
}

TEST(ExportPrintHtml, LocalImagesResolveToTheFilesBesideTheDocument) {
  TempDir dir;
  const auto folder = dir.path() / "my docs #1";
  std::filesystem::create_directories(folder / ".assets");
  // The names hold a space, "#", "?", "%", non-ASCII letters and "&", each of which a file URL has
  // to escape or keep.
  for (const char* name : {"pic 1.png", ".assets/p#2?.png", "50%.png", "图.png", "a&b.png"}) write_bytes((folder / name).string(), "png");
  write_bytes((folder / "doc.md").string(),
              "![a](<pic 1.png>) ![b](.assets/p%232%3F.png) ![c](<50%25.png>) ![d](图.png) ![e](a&b.png)\n\n"
              "<img src=\"https://e.com/x.png\">\n\n"
              "Before </body> after.\n");
  Commands commands;
  const auto answer = call_text(commands, "export_print_html", {{"filePath", (folder / "doc.md").string()}});
  ASSERT_TRUE(answer.ok) << answer.text;
  const auto sources = image_sources(answer.text);
  // The five Markdown images plus the raw HTML image.
  ASSERT_EQ(sources.size(), 6u);
  for (size_t i = 0; i < 5; ++i) {
    const auto path = path_of_file_url(sources[i]);
    // Each local address must decode back to the very file beside the document.
    EXPECT_TRUE(std::filesystem::is_regular_file(path)) << sources[i];
  }
  // The last address is read back from an HTML attribute: "&amp;" is "&".
  EXPECT_TRUE(sources[4].ends_with("/a&amp;b.png")) << sources[4];
  EXPECT_EQ(sources[5], "https://e.com/x.png");
  // A "</body>" written in the document does not cut the page short.
  EXPECT_NE(answer.text.find("Before </body> after."), std::string::npos);
  EXPECT_TRUE(answer.text.ends_with(kPrintTail));
}

TEST(ExportPrintHtml, RelativePathsResolveInTheWorkingFolder) {
  TempDir dir;
  std::filesystem::create_directory(dir / "sub");
  // The same image name beside two documents, but the image file exists only in "sub".
  write_bytes(dir / "a.md", "![x](x.png)");
  write_bytes(dir / "sub/b.md", "![x](x.png)");
  write_bytes(dir / "sub/x.png", "png");
  WorkingFolder inside(dir.path());
  Commands commands;
  const auto bare = call_text(commands, "export_print_html", {{"filePath", "a.md"}});
  ASSERT_TRUE(bare.ok) << bare.text;
  // A document path with no folder part leaves the image address unchanged.
  EXPECT_EQ(image_sources(bare.text), std::vector<std::string>{"x.png"});
  const auto nested = call_text(commands, "export_print_html", {{"filePath", "sub/b.md"}});
  ASSERT_TRUE(nested.ok) << nested.text;
  const auto sources = image_sources(nested.text);
  ASSERT_EQ(sources.size(), 1u);
  // Both sides are made canonical because the decoded URL may spell the folder differently from
  // the path the test built.
  EXPECT_EQ(std::filesystem::canonical(path_of_file_url(sources[0])), std::filesystem::canonical(dir / "sub/x.png"));
}

// ---- Bounded memory -----------------------------------------------------

std::string repeated(std::string_view piece, size_t bytes) {
  // Appends whole pieces while the next one still fits, so the length is the largest multiple of
  // the piece not over bytes: "*a_" with 10 bytes gives 9. The piece must not be empty, or the
  // loop never ends.
  std::string out;
  while (out.size() + piece.size() <= bytes) out += piece;
  return out;
}

// Documents that make the library build the most per byte: a node for
// every mark, nesting as deep as the marks go, tables padding every row to
// the header's width.
std::vector<std::pair<std::string, std::string>> worst_cases(size_t bytes) {
  std::string nested_list;
  // Indentation climbs two spaces per line up to 198 and then drops back to none, repeating. Depth
  // 3, for example, gives six spaces before "- x".
  for (size_t depth = 0; nested_list.size() < bytes; ++depth) nested_list += std::string(depth % 100 * 2, ' ') + "- x\n";
  // Every case is cut to at most bytes (a few add a suffix or header). "wide table rows" pads each
  // one-cell row out to the 300 columns of the header. The NUL piece is built with an explicit
  // length because a string_view made from the literal "\0" alone would measure it with strlen and
  // come out empty.
  return {
      {"ampersands", repeated("&", bytes)},
      {"ampersands and letters", repeated("&a", bytes)},
      {"emphasis", repeated("*a_", bytes)},
      {"strikethrough", repeated("~a", bytes)},
      {"brackets", repeated("[", bytes)},
      {"images", repeated("![", bytes)},
      {"backslashes", repeated("\\a", bytes)},
      {"angle brackets", repeated("<a", bytes)},
      {"quotes", repeated("\"", bytes)},
      {"nested quotes", repeated(">", bytes)},
      {"nested lists", repeated("- ", bytes) + "x"},
      {"nested ordered lists", repeated("1. ", bytes) + "x"},
      {"indented lists", nested_list},
      {"lines", repeated("a\n", bytes)},
      {"carriage returns", repeated("a\r", bytes)},
      {"headings", repeated("# x\n", bytes)},
      {"table rows", "|a|b|c|\n|-|-|-|\n" + repeated("x\n", bytes)},
      {"wide table rows", repeated("|a", 300) + "|\n" + repeated("|-", 300) + "|\n" + repeated("x\n", bytes)},
      {"links", repeated("[a](b) ", bytes)},
      {"autolinks", repeated("<http://a.b> ", bytes)},
      {"footnote references", "[^a]: x\n\n" + repeated("[^a]", bytes)},
      {"NUL bytes", repeated(std::string_view("\0", 1), bytes)},
  };
}

// The estimate is what the refusal before parsing rests on: for every
// shape, the library must get by within it.
TEST(ExportLimits, WorstCaseDocumentsRenderWithinTheirEstimate) {
  for (const auto& [name, markdown] : worst_cases(20'000)) {
    const size_t estimate = markdown::render_memory_estimate(markdown);
    // Both the bounded rendering and the one given a limit must succeed when handed exactly the
    // estimate.
    EXPECT_TRUE(markdown::render_markdown_within(markdown, estimate).ok()) << name << ": " << estimate;
    EXPECT_TRUE(markdown::render_markdown(markdown, estimate).ok()) << name;
  }
}

// A limit reached in the parse, the rewriting or the output leaves the
// library's work where it stands; all it held is freed (the leak check
// would tell), and the next rendering starts clean.
TEST(ExportLimits, ALimitReachedMidwayAbandonsTheRendering) {
  for (const auto& [name, markdown] : worst_cases(20'000)) {
    const size_t estimate = markdown::render_memory_estimate(markdown);
    // Four limits, all below the estimate: none, one page, a sixteenth and a sixth. Each must stop
    // the rendering at a different point.
    for (size_t limit : {size_t{0}, size_t{4096}, estimate / 16, estimate / 6}) {
      const auto body = markdown::render_markdown_within(markdown, limit);
      ASSERT_FALSE(body.ok()) << name << " within " << limit;
      // An abandoned rendering reports needed as zero and returns the limit it was given.
      EXPECT_EQ(body.error().needed, 0u);
      EXPECT_EQ(body.error().limit, limit);
    }
  }
  // After all those abandoned renderings, an ordinary one still produces complete output, so no
  // state carried over.
  EXPECT_EQ(body_of("*a* [b](c)[^1]\n\n[^1]: d"),
            "<p><em>a</em> <a href=\"c\">b</a><sup class=\"footnote-reference\"><a href=\"#1\">1</a></sup></p>\n"
            "<div class=\"footnote-definition\" id=\"1\"><sup class=\"footnote-definition-label\">1</sup>\n<p>d</p>\n</div>\n");
}

// A link definition expands at every use, which no count of the bytes
// foresees; the library's own memory is what stops it.
TEST(ExportLimits, ReferenceExpansionIsStoppedByTheLibrarysMemory) {
  // The definition's address holds 8192 ampersands, each escaped to "&amp;", so every one of the
  // 6000 uses writes about 40 KB of address, some 245 million bytes in all. The document itself is
  // only about 26 KB.
  const std::string markdown = "[x]: /" + std::string(8192, '&') + "\n\n" + repeated("[x]", 6000);
  const size_t estimate = markdown::render_memory_estimate(markdown);
  // Even twice the estimate must not be enough.
  const size_t limit = estimate * 2;
  const auto body = markdown::render_markdown(markdown, limit);
  ASSERT_FALSE(body.ok());
  EXPECT_EQ(body.error().needed, 0u);
  EXPECT_EQ(body.error().limit, limit);
}

std::string megabytes_over(const std::string& markdown) {
  // Rounds the estimate up to whole mebibytes: an estimate of 1,048,577 bytes gives (1,048,577 +
  // 1,048,575) >> 20 = 2.
  return std::to_string((markdown::render_memory_estimate(markdown) + (1 << 20) - 1) >> 20);
}

TEST(ExportLimits, DocumentsOverTheLimitAreRefusedNamingIt) {
  TempDir dir;
  // With one mark per byte, a thousand bytes past the count at which the limit is reached, the
  // estimate is sure to exceed it. The emphasis case repeats the two-byte "*a" twice as many
  // times, so it still holds that many marks.
  const size_t bytes = (markdown::kRenderMemoryLimit / markdown::kMarkCost) + 1000;
  const struct {
    std::string name;
    std::string markdown;
  } cases[] = {
      {"ampersands.md", repeated("&", bytes)},
      {"emphasis.md", repeated("*a", bytes * 2)},
      {"quotes.md", repeated(">", bytes)},
      {"brackets.md", repeated("[", bytes)},
      {"table.md", repeated("|a", 4000) + "|\n" + repeated("|-", 4000) + "|\n" + repeated("x\n", 4000)},
  };
  Commands commands;
  for (const auto& c : cases) {
    write_bytes(dir / c.name, c.markdown);
    // The refusal reports the same rounded figure that megabytes_over computes.
    const auto expected = "Export error: The document is too large to export: rendering it could take " + megabytes_over(c.markdown) +
                          " MB, more than the 768 MB an export may use.";
    for (const char* command : {"export_html", "export_print_html"}) {
      const auto answer = call_text(commands, command, {{"filePath", dir / c.name}});
      EXPECT_FALSE(answer.ok) << command << " " << c.name;
      EXPECT_EQ(answer.text, expected) << command;
    }
  }
  // A file whose size alone passes the limit is refused before it is read.
  const auto huge = dir / "huge.md";
  write_bytes(huge, "");
  // Extends the empty file to 3 GiB (3,221,225,472 bytes) without writing any content. The limit
  // in the message is 48 MiB.
  std::filesystem::resize_file(huge, size_t{3} << 30);
  const auto answer = call_text(commands, "export_html", {{"filePath", huge}});
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.text, "Read file error: File too large: " + huge + " is 3221225472 bytes, over the limit of 50331648");
}

// A document of everyday constructs, ten thousand lines, a megabyte.
std::string everyday_document() {
  std::string out;
  // Each section adds a heading, seven long paragraphs, a nested list, a code block and a small
  // table, until the text reaches a million bytes.
  for (int section = 0; out.size() < 1'000'000; ++section) {
    const auto n = std::to_string(section);
    out += "## Section " + n + "\n\n";
    for (int line = 0; line < 7; ++line) {
      out += "Paragraph " + n + " with **bold**, *emphasis*, `code` and a [link](https://example.com/" + n +
             ") that isn't short, \"quoted\" words - and more words to fill the line up.\n";
    }
    out += "\n- first item\n- second item with [a link](https://example.com/list/" + n + ")\n  - nested item\n\n";
    out += "```js\nconst section = " + n + ";\n```\n\n| name | value | note |\n| --- | ---: | --- |\n| row | " + n + " | plain |\n\n";
  }
  return out;
}

TEST(ExportLimits, EverydayDocumentsStayFarBelowTheLimit) {
  const auto markdown = everyday_document();
  // The estimate must stay under a quarter of the limit, leaving room for documents four times
  // larger.
  EXPECT_LT(markdown::render_memory_estimate(markdown), markdown::kRenderMemoryLimit / 4);
  TempDir dir;
  write_bytes(dir / "book.md", markdown);
  Commands commands;
  for (const char* command : {"export_html", "export_print_html"}) {
    const auto answer = call_text(commands, command, {{"filePath", dir / "book.md"}});
    EXPECT_TRUE(answer.ok) << command << ": " << answer.text.substr(0, 200);
  }
}

// Each local image's address grows by the document's folder in the print
// page; the growth is measured before the page is made.
TEST(ExportLimits, PrintPageGrowthIsMeasuredExactly) {
  const std::string bodies[] = {
      "",
      "<p>no images</p>",
      "<img src=\"a.png\" alt=\"\" /> and <img src=\"https://e.com/x.png\"> and <img src=\"data:x\">",
      "<img data-src=\"d.png\" src=\"s.png\"><IMG src=\"u.png\"><img src=\"C:\\x.png\"><img src=\"sp ace/é%20.png\">",
  };
  for (const auto* base : {"C:/docs", "/home/a b/文档", "/"}) {
    for (const auto& body : bodies) {
      // The predicted size must match the rewritten body exactly, since the refusal is decided on
      // it before the print page is built.
      EXPECT_EQ(exporting::rewritten_size(body, base), exporting::rewrite_image_sources(body, base).size()) << base << " " << body;
    }
  }
}

TEST(ExportLimits, PrintPageOverTheLimitIsRefused) {
  TempDir dir;
  auto folder = dir.path();
  // A folder of 4,000 blanks, which its file URLs spell in 12,000 bytes.
  for (int level = 0; level < 16; ++level) folder /= std::string(249, ' ') + static_cast<char>('a' + level);
  // Sixteen names of 249 blanks and one letter each: 3984 blanks, and every name stays under the
  // usual 255-byte limit.
  std::filesystem::create_directories(folder);
  const auto path = (folder / "images.md").string();
  // 80,000 images of seven bytes each. Each image address gains about 12,000 bytes of folder,
  // close to a billion bytes in all, which is above 768 MB.
  write_bytes(path, repeated("![](a)\n", 7 * 80'000));
  Commands commands;
  // The standalone page does no image rewriting, so the same document exports there.
  EXPECT_TRUE(call_text(commands, "export_html", {{"filePath", path}}).ok);
  const auto answer = call_text(commands, "export_print_html", {{"filePath", path}});
  EXPECT_FALSE(answer.ok);
  EXPECT_TRUE(answer.text.starts_with("Export error: The document is too large to export: rendering it could take "))
      << answer.text;
  EXPECT_TRUE(answer.text.ends_with(" MB, more than the 768 MB an export may use.")) << answer.text;
}

// ---- Saving -------------------------------------------------------------

TEST(SaveExport, WritesCreatesAndReplacesWholeFiles) {
  TempDir dir;
  Commands commands;
  write_bytes(dir / "old.html", "a much longer old content");
  // Replacing the longer old file with "new" must leave no trace of its old tail. A new file with
  // non-ASCII content and an empty file are created as given.
  for (const auto& [name, content] : {std::pair{"old.html", "new"}, {"fresh.html", "<p>页</p>"}, {"empty.html", ""}}) {
    const auto answer = commands.call("save_export", args({{"path", dir / name}, {"content", content}}));
    EXPECT_TRUE(answer.ok) << answer.json;
    // A successful save answers JSON null.
    EXPECT_EQ(answer.json, "null");
    EXPECT_TRUE(std::filesystem::exists(dir / name));
    EXPECT_EQ(read_bytes(dir / name), content);
  }
}

TEST(SaveExport, FailedWritesAreErrors) {
  TempDir dir;
  std::filesystem::create_directory(dir / "folder.html");
  const struct {
    std::string path;
    std::string error;
  } cases[] = {
      {dir / "missing/out.html", "IO error: No such file or directory (os error 2)"},
      {dir / "folder.html", "IO error: Is a directory (os error 21)"},
      {"/dev/full", "IO error: No space left on device (os error 28)"},
  };
  Commands commands;
  for (const auto& c : cases) {
    // The content is large enough that the writes actually reach the device. /dev/full fails every
    // write with "no space left".
    const auto answer = call_text(commands, "save_export", {{"path", c.path}, {"content", std::string(100000, 'x')}});
    EXPECT_FALSE(answer.ok) << c.path;
    EXPECT_EQ(answer.text, c.error);
  }
  // A missing parent folder is not created.
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

// A save that fails part of the way (here: the file-size limit, as a full
// disk would) leaves the earlier export as it was, and nothing beside it.
TEST(SaveExport, AFailedWriteLeavesTheEarlierExportWhole) {
  TempDir dir;
  const std::string page = dir / "page.html";
  write_bytes(page, "<p>the earlier export</p>");
  // Runs the save in a child process whose file-size limit is 4096 bytes, so writing 100,000 bytes
  // fails partway with EFBIG (error 27).
  const auto answer = testing::in_child_process(
      testing::file_size_limit(4096), [&] { return testing::error_of(exporting::save_export(page, std::string(100000, 'x'))); }, "(no limit)");
  EXPECT_EQ(answer, "IO error: File too large (os error 27)");
  EXPECT_TRUE(read_bytes(page) == "<p>the earlier export</p>") << "the earlier export was cut short";
  // Only the page may be left in the folder afterwards, so any partial output must not remain.
  EXPECT_EQ(testing::names_in(dir.path()), std::set<std::string>{"page.html"});
}

// ---- Opening ------------------------------------------------------------

TEST(OpenFile, MissingFileIsAnExportError) {
  TempDir dir;
  Commands commands;
  const auto answer = call_text(commands, "open_file", {{"path", dir / "missing.html"}});
  EXPECT_FALSE(answer.ok);
  // The error carries the prefix and at least some text after it.
  EXPECT_TRUE(answer.text.starts_with("Export error: ")) << answer.text;
  EXPECT_GT(answer.text.size(), std::string("Export error: ").size());
}

// The desktop's default handler for HTML, replaced by a script that
// records the path it was given. GIO reads these folders once per
// process, and each suite runs in a process of its own: this test is the
// only one of its suite, so no earlier call has read them first.
TEST(OpenFileWithTheDefaultApplication, HandsItThePath) {
  TempDir dir;
  std::filesystem::create_directories(dir / "data/applications");
  std::filesystem::create_directories(dir / "config");
  const auto record = dir / "opened.txt";
  // The script writes its first argument to a ".part" file and renames it into place, so the test
  // sees either no record or the complete one.
  write_bytes(dir / "record.sh", "#!/bin/sh\nprintf '%s' \"$1\" > \"" + record + ".part\" && mv \"" + record + ".part\" \"" + record + "\"\n");
  // Makes the script executable for its owner, as the desktop entry's Exec needs.
  std::filesystem::permissions(dir / "record.sh", std::filesystem::perms::owner_all);
  // The entry runs the script with the file path (%f), and mimeapps.list makes it the default
  // handler for text/html.
  write_bytes(dir / "data/applications/norvane-test-open.desktop",
              "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + (dir / "record.sh") + " %f\nMimeType=text/html;\n");
  write_bytes(dir / "config/mimeapps.list", "[Default Applications]\ntext/html=norvane-test-open.desktop\n");
  ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  // The page name holds shell syntax. It must reach the script unchanged, and the command
  // substitution must never run, which would leave a "pwned" file here or in the working folder.
  const auto page = dir / "page $(touch pwned) ;'.html";
  write_bytes(page, "<p>x</p>");

  Commands commands;
  const auto answer = commands.call("open_file", args({{"path", page}}));
  ASSERT_TRUE(answer.ok) << answer.json;
  EXPECT_EQ(answer.json, "null");
  // Polls until the launched script has written its record.
  EXPECT_TRUE(eventually([&] { return std::filesystem::exists(record); })) << "the opener never ran";
  EXPECT_EQ(read_bytes(record), page);
  EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
  EXPECT_FALSE(std::filesystem::exists("pwned"));
}

// Another program keeps putting a FIFO where the file was, and the file
// back, while it is opened. The file's name tells nothing of its type, so
// its bytes are read to tell it. Every call answers: a FIFO is refused, and
// the file, for which no application is registered here, is not launched.
TEST(OpenFileSwappedForAPipe, NeverBlocks) {
  TempDir dir;
  // The data and config variables point at empty folders, so no application is registered for any
  // type.
  for (const char* folder : {"data", "config", "none"}) std::filesystem::create_directories(dir / folder);
  testing::ScopedVariable data("XDG_DATA_HOME", dir / "data");
  testing::ScopedVariable config("XDG_CONFIG_HOME", dir / "config");
  testing::ScopedVariable data_dirs("XDG_DATA_DIRS", dir / "none");
  testing::ScopedVariable config_dirs("XDG_CONFIG_DIRS", dir / "none");
  // The name has no extension, so only the file's content can tell its type.
  const std::string shown = dir / "notes";
  const std::string text = dir / "text.keep";
  const std::string fifo = dir / "fifo.keep";
  write_bytes(text, "plain words\n");
  write_bytes(shown, "plain words\n");
  // The FIFO that will keep taking the shown name.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  std::atomic<bool> stop = false;
  std::thread swapper([&] {
    const std::string staged = dir / "staged";
    // The link makes "staged" a second name for the FIFO or the text file, and the rename then
    // atomically replaces the shown name with it. The shown name therefore always exists, and
    // "staged" is free again for the next link.
    for (bool pipe = true; !stop; pipe = !pipe) {
      ::link((pipe ? fifo : text).c_str(), staged.c_str());
      ::rename(staged.c_str(), shown.c_str());
    }
  });
  Commands commands;
  int refused = 0;
  int unhandled = 0;
  bool blocked = false;
  // Stops once each outcome has been seen 50 times, once a call blocks, or after 10,000 calls.
  for (int calls = 0; !blocked && (refused < 50 || unhandled < 50) && calls < 10000; ++calls) {
    // An empty result marks a call that blocked.
    const auto answer = testing::unless_blocked([&] { return commands.call("open_file", nlohmann::json{{"path", shown}}.dump()); }, {fifo});
    blocked = !answer;
    if (!answer) break;
    // Every call must fail: either the FIFO is refused or the text file has no application. Any
    // other answer is a test failure.
    EXPECT_FALSE(answer->ok) << answer->json;
    if (answer->json.find("Not a regular file") != std::string::npos) ++refused;
    else if (answer->json.find("No application is registered") != std::string::npos) ++unhandled;
    else ADD_FAILURE() << answer->json;
  }
  // Stops the swapping thread and joins it before the assertions.
  stop = true;
  swapper.join();
  EXPECT_FALSE(blocked) << "a call blocked after " << refused << " refusals and " << unhandled << " files without an application";
  EXPECT_GE(refused, 50);
  EXPECT_GE(unhandled, 50);
}

}  // namespace
}  // namespace norvane
