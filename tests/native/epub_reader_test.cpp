/*
 * Tests the EPUB reading commands and their path helpers by building small ZIP books in temporary
 * folders and checking the replies. Most tests send a JSON request through testing::Commands and
 * parse the JSON answer. The size tests call read_epub_chapters directly with explicit limits. The
 * tests cover chapter lists and titles taken from NCX or navigation documents, metadata, errors
 * for files that are not books, per-entry and per-reply size caps, nesting depth, external
 * entities, and read_file_binary.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <fmt/format.h>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "commands/fs/epub_commands.h"
#include "epub/book_paths.h"
#include "test_support.h"

namespace norvane::fs {
namespace {

using testing::TempDir;
using Entries = std::vector<std::pair<std::string, std::string>>;

// Writes a ZIP archive holding the entries, deflated, in order.
void write_zip(const std::string& path, const Entries& entries) {
  int code = 0;
  // ZIP_TRUNCATE replaces any archive already at the path, so each call starts from an empty file;
  // code receives libzip's error number if opening fails.
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  // ASSERT_* in a void helper only returns from this helper, so a failed write marks the test
  // failed but the caller keeps running.
  ASSERT_NE(archive, nullptr);
  for (const auto& [name, bytes] : entries) {
    // With freep 0 libzip neither copies nor frees the buffer; it reads the bytes when zip_close
    // runs, so the caller's entries must outlive this function, which they do as a const
    // reference.
    zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    // ZIP_FL_OVERWRITE lets a repeated name replace the earlier entry instead of failing the add.
    ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE), 0);
  }
  ASSERT_EQ(zip_close(archive), 0);
}

// Points every book at OEBPS/content.opf, so manifest hrefs in the tests resolve against the
// OEBPS/ folder.
const std::string kContainer =
    R"(<?xml version="1.0"?><container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">)"
    R"(<rootfiles><rootfile full-path="OEBPS/content.opf" media-type="application/oebps-package+xml"/></rootfiles></container>)";

// spine_attrs is pasted straight after "<opf:spine", so it must begin with a space, as in `
// toc="ncx"`.
std::string package(const std::string& metadata, const std::string& manifest, const std::string& spine, const std::string& spine_attrs = "") {
  return R"(<?xml version="1.0" encoding="UTF-8"?><opf:package xmlns:opf="http://www.idpf.org/2007/opf" xmlns:dc="http://purl.org/dc/elements/1.1/" version="3.0">)"
         "<opf:metadata>" + metadata + "</opf:metadata><opf:manifest>" + manifest + "</opf:manifest><opf:spine" + spine_attrs + ">" + spine +
         "</opf:spine></opf:package>";
}

// Tests compare reply content against chapter(...) to show that the chapter file's bytes come back
// unchanged.
std::string chapter(const std::string& body) {
  return R"(<?xml version="1.0" encoding="UTF-8"?><html xmlns="http://www.w3.org/1999/xhtml"><head><title>t</title></head><body>)" + body +
         "</body></html>";
}

std::string ncx(const std::string& points) {
  return R"(<?xml version="1.0"?><ncx xmlns="http://www.daisy.org/z3986/2005/ncx/" version="2005-1"><navMap>)" + points + "</navMap></ncx>";
}

// children is placed inside this navPoint, so passing another nav_point builds a parent and child
// entry.
std::string nav_point(const std::string& label, const std::string& src, const std::string& children = "") {
  return "<navPoint><navLabel><text>" + label + "</text></navLabel><content src=\"" + src + "\"/>" + children + "</navPoint>";
}

// dir is declared before path, so the folder exists before path is built from it and the archive
// is written.
struct Book {
  TempDir dir;
  std::string path;
  explicit Book(const Entries& entries, const std::string& name = "book.epub") : path(dir / name) { write_zip(path, entries); }
};

// handled shows the command name was recognised; the body is parsed and returned even when an
// expectation fails, so later checks still run.
nlohmann::json call_ok(const std::string& command, const std::string& path) {
  testing::Commands commands;
  const auto answer = commands.call(command, nlohmann::json{{"path", path}}.dump());
  EXPECT_TRUE(answer.handled);
  EXPECT_TRUE(answer.ok) << answer.json;
  return nlohmann::json::parse(answer.json);
}

// An error reply's JSON is a single string, which get<std::string> extracts; a non-string reply
// would throw here.
std::string call_error(const std::string& command, const std::string& path) {
  testing::Commands commands;
  const auto answer = commands.call(command, nlohmann::json{{"path", path}}.dump());
  EXPECT_FALSE(answer.ok) << answer.json;
  return nlohmann::json::parse(answer.json).get<std::string>();
}

// (index, title) of each chapter answered.
std::vector<std::pair<int, std::string>> titles(const nlohmann::json& chapters) {
  std::vector<std::pair<int, std::string>> out;
  for (const auto& chapter : chapters) out.emplace_back(chapter["index"].get<int>(), chapter["title"].get<std::string>());
  return out;
}

// The spine names a, b and c, but b has no manifest item: chapter_count still counts all three
// itemrefs, while the chapter list skips b and keeps each chapter's spine position as its index.
// c, marked linear="no", is still listed, and with no NCX entry it gets the title "Chapter 3", its
// index 2 plus one.
TEST(EpubReader, SpineItemMissingFromManifestIsSkippedButCounted) {
  Book book({{"mimetype", "application/epub+zip"},
             {"META-INF/container.xml", kContainer},
             {"OEBPS/content.opf",
              package("<dc:title>Book</dc:title>",
                      R"(<opf:item id="a" href="a.xhtml" media-type="application/xhtml+xml"/>)"
                      R"(<opf:item id="c" href="text/c.xhtml" media-type="application/xhtml+xml"/>)"
                      R"(<opf:item id="ncx" href="toc.ncx" media-type="application/x-dtbncx+xml"/>)",
                      R"(<opf:itemref idref="a"/><opf:itemref idref="b"/><opf:itemref idref="c" linear="no"/>)", R"( toc="ncx")")},
             {"OEBPS/a.xhtml", chapter("<p>A</p>")},
             {"OEBPS/text/c.xhtml", chapter("<p>C</p>")},
             {"OEBPS/toc.ncx", ncx(nav_point("Opening", "a.xhtml"))}});
  EXPECT_EQ(call_ok("read_epub_info", book.path)["chapter_count"], 3);
  const auto chapters = call_ok("read_epub_chapters", book.path);
  EXPECT_EQ(titles(chapters), (std::vector<std::pair<int, std::string>>{{0, "Opening"}, {2, "Chapter 3"}}));
  EXPECT_EQ(chapters[0]["content"], chapter("<p>A</p>"));
  EXPECT_EQ(chapters[1]["content"], chapter("<p>C</p>"));
  // Keys in their fixed order.
  testing::Commands commands;
  // The raw text is checked because parsing into nlohmann::json would sort the keys and hide their
  // order.
  const auto raw = commands.call("read_epub_chapters", nlohmann::json{{"path", book.path}}.dump()).json;
  EXPECT_EQ(raw.substr(0, 30), R"([{"index":0,"title":"Opening",)");
}

// The NCX sits in OEBPS/nav/, so "../one.xhtml" resolves to OEBPS/one.xhtml. "Part" and its child
// both target one.xhtml, and the parent, met first, gives the title. The "again" item,
// "./two.xhtml", counts as the same file as two.xhtml and also gets "Two".
TEST(EpubReader, NcxTitlesGoDepthFirstWithParentBeforeChild) {
  Book book({{"META-INF/container.xml", kContainer},
             {"OEBPS/content.opf",
              package("",
                      R"(<opf:item id="one" href="one.xhtml" media-type="application/xhtml+xml"/>)"
                      R"(<opf:item id="two" href="two.xhtml" media-type="application/xhtml+xml"/>)"
                      R"(<opf:item id="again" href="./two.xhtml" media-type="application/xhtml+xml"/>)"
                      R"(<opf:item id="three" href="three.xhtml" media-type="application/xhtml+xml"/>)"
                      R"(<opf:item id="ncx" href="nav/toc.ncx" media-type="application/x-dtbncx+xml"/>)",
                      R"(<opf:itemref idref="one"/><opf:itemref idref="two"/><opf:itemref idref="again"/><opf:itemref idref="three"/>)")},
             {"OEBPS/one.xhtml", chapter("1")},
             {"OEBPS/two.xhtml", chapter("2")},
             {"OEBPS/three.xhtml", chapter("3")},
             {"OEBPS/nav/toc.ncx", ncx(nav_point("Part", "../one.xhtml", nav_point("Part child", "../one.xhtml")) +
                                       nav_point("Two", "../two.xhtml") + nav_point("Three section", "../three.xhtml#s1"))}});
  // A fragment kept on the target matches no item.
  EXPECT_EQ(titles(call_ok("read_epub_chapters", book.path)),
            (std::vector<std::pair<int, std::string>>{{0, "Part"}, {1, "Two"}, {2, "Two"}, {3, "Chapter 4"}}));
}

// Only the nav marked epub:type="toc" supplies titles, so "Landmark" never appears. The label's
// surrounding spaces and line break collapse to "First chapter". The percent-encoded href matches
// the entry stored as "ch 1.xhtml", and the span without a link adds no title.
TEST(EpubReader, NavDocumentTableOfContents) {
  const std::string nav =
      R"(<?xml version="1.0"?><html xmlns="http://www.w3.org/1999/xhtml" xmlns:epub="http://www.idpf.org/2007/ops"><body>)"
      R"(<nav epub:type="landmarks"><ol><li><a href="../text/ch%201.xhtml">Landmark</a></li></ol></nav>)"
      R"(<nav epub:type="toc"><h1>Contents</h1><ol><li><a href="../text/ch%201.xhtml">  First
           chapter </a><ol><li><a href="../text/ch2.xhtml">Nested</a></li></ol></li>)"
      R"(<li><span>Heading only</span></li><li><a href="../text/ch3.xhtml"></a></li></ol></nav></body></html>)";
  Book book({{"META-INF/container.xml", kContainer},
             {"OEBPS/content.opf",
              package("<dc:title>Nav</dc:title>",
                      R"(<opf:item id="nav" href="nav/nav.xhtml" properties="nav" media-type="application/xhtml+xml"/>)"
                      R"(<opf:item id="c1" href="text/ch%201.xhtml" media-type="application/xhtml+xml"/>)"
                      R"(<opf:item id="c2" href="text/ch2.xhtml" media-type="application/xhtml+xml"/>)"
                      R"(<opf:item id="c3" href="text/ch3.xhtml" media-type="application/xhtml+xml"/>)",
                      R"(<opf:itemref idref="c1"/><opf:itemref idref="c2"/><opf:itemref idref="c3"/>)")},
             {"OEBPS/nav/nav.xhtml", nav},
             {"OEBPS/text/ch 1.xhtml", chapter("1")},
             {"OEBPS/text/ch2.xhtml", chapter("2")},
             {"OEBPS/text/ch3.xhtml", chapter("3")}});
  // An empty label is still the entry's title.
  EXPECT_EQ(titles(call_ok("read_epub_chapters", book.path)),
            (std::vector<std::pair<int, std::string>>{{0, "First chapter"}, {1, "Nested"}, {2, ""}}));
}

// Fields are matched by local name whatever the prefix, so dc:title and a plain title both count,
// but "Creator" does not because the match is case-sensitive. Of the two creators the first, Ann,
// wins, and a missing field answers "". An empty spine gives chapter_count 0 and an empty chapter
// array.
TEST(EpubReader, MetadataByLocalNameFirstEntryWins) {
  struct Case {
    std::string metadata;
    nlohmann::json info;
  };
  const std::vector<Case> cases = {
      {R"(<dc:title>Le Livre</dc:title><dc:creator opf:role="aut">Ann</dc:creator><dc:creator>Bob</dc:creator><dc:language>fr</dc:language>)"
       R"(<opf:meta property="dcterms:modified">2020</opf:meta>)",
       {{"title", "Le Livre"}, {"author", "Ann"}, {"language", "fr"}, {"chapter_count", 0}}},
      {R"(<title>Plain</title><Creator>Not matched: case counts</Creator>)",
       {{"title", "Plain"}, {"author", ""}, {"language", ""}, {"chapter_count", 0}}},
      {"", {{"title", ""}, {"author", ""}, {"language", ""}, {"chapter_count", 0}}},
  };
  for (const auto& c : cases) {
    Book book({{"META-INF/container.xml", kContainer}, {"OEBPS/content.opf", package(c.metadata, "", "")}});
    EXPECT_EQ(call_ok("read_epub_info", book.path), c.info) << c.metadata;
    EXPECT_EQ(call_ok("read_epub_chapters", book.path), nlohmann::json::array()) << c.metadata;
  }
}

// The manifest item has no media-type and is still read; the chapter's bytes are not valid UTF-8,
// and the expected content shows each bad run replaced.
TEST(EpubReader, InvalidUtf8IsReplaced) {
  Book book({{"META-INF/container.xml", kContainer},
             {"OEBPS/content.opf", package("", R"(<opf:item id="a" href="a.xhtml"/>)", R"(<opf:itemref idref="a"/>)")},
             {"OEBPS/a.xhtml", "caf\xE9 \xF0\x9F\x98"}});
  EXPECT_EQ(call_ok("read_epub_chapters", book.path)[0]["content"], "caf\xEF\xBF\xBD \xEF\xBF\xBD");
}

// The five paths cover a missing file, a text file, a ZIP without container.xml, an unparseable
// package document and a container without a rootfile. Both commands must fail with the same text,
// and a reason must follow the common prefix.
TEST(EpubReader, FilesThatAreNoBookFailBothCommandsAlike) {
  TempDir dir;
  testing::write_bytes(dir / "text.epub", "just text, no archive");
  write_zip(dir / "plain.zip", {{"readme.txt", "hello"}});
  write_zip(dir / "badopf.epub", {{"META-INF/container.xml", kContainer}, {"OEBPS/content.opf", "<package><metadata>"}});
  write_zip(dir / "noroot.epub", {{"META-INF/container.xml", "<container/>"}});
  const std::vector<std::string> paths = {dir / "missing.epub", dir / "text.epub", dir / "plain.zip", dir / "badopf.epub",
                                          dir / "noroot.epub"};
  for (const auto& path : paths) {
    const auto info = call_error("read_epub_info", path);
    EXPECT_TRUE(info.starts_with("IO error: Failed to open EPUB: ")) << info;
    EXPECT_GT(info.size(), std::string("IO error: Failed to open EPUB: ").size()) << info;
    EXPECT_EQ(call_error("read_epub_chapters", path), info);
  }
  EXPECT_EQ(call_error("read_epub_info", dir / "plain.zip"), "IO error: Failed to open EPUB: META-INF/container.xml is missing");
}

TEST(EpubReader, OversizedEntriesAreRefused) {
  // Zeros deflate to almost nothing: a small archive that would inflate far past the cap.
  const std::string huge(4 << 20, '\0');
  const Entries entries = {{"META-INF/container.xml", kContainer},
                           {"OEBPS/content.opf", package("", R"(<opf:item id="a" href="a.xhtml"/><opf:item id="b" href="b.xhtml"/>)",
                                                         R"(<opf:itemref idref="a"/><opf:itemref idref="b"/>)")},
                           {"OEBPS/a.xhtml", std::string(600, 'a')},
                           {"OEBPS/b.xhtml", huge}};
  // Entry a holds 600 bytes and b holds 4,194,304 zero bytes. A 1 MiB per-entry cap refuses b by
  // its manifest id. As JSON, b alone takes 25,165,824 bytes, which is above a 1 MiB reply cap but
  // below a 32 MiB one.
  Book book(entries);
  // The designated initialisers set only the named limits and leave any other field at its
  // default.
  const auto refused = read_epub_chapters(book.path, {.entry_bytes = 1 << 20, .total_bytes = 8 << 20});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().display(), "IO error: EPUB item b is larger than 1048576 bytes");
  // Many small chapters together may not pass the cap of one reply either.
  const auto total = read_epub_chapters(book.path, {.entry_bytes = 8 << 20, .total_bytes = 1 << 20});
  ASSERT_FALSE(total);
  EXPECT_EQ(total.error().display(), "IO error: EPUB chapters exceed 1048576 bytes in total");
  // Each zero byte of the chapter takes six bytes of the reply ("\\u0000").
  ASSERT_TRUE(read_epub_chapters(book.path, {.entry_bytes = 8 << 20, .total_bytes = 32 << 20}));
  // A package document past the cap makes the book unreadable.
  const auto unopened = read_epub_chapters(book.path, {.entry_bytes = 128, .total_bytes = 8 << 20});
  ASSERT_FALSE(unopened);
  EXPECT_EQ(unopened.error().display(), "IO error: Failed to open EPUB: META-INF/container.xml is larger than 128 bytes");
}

std::string repeated(std::string_view piece, size_t times) {
  std::string out;
  // Reserving piece.size() * times avoids repeated growth when building strings of several
  // megabytes.
  out.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

std::string nav_document(const std::string& list) {
  return R"(<?xml version="1.0"?><html xmlns="http://www.w3.org/1999/xhtml" xmlns:epub="http://www.idpf.org/2007/ops"><body>)"
         R"(<nav epub:type="toc"><ol>)" + list + "</ol></nav></body></html>";
}

// The nav item is found through properties="nav", with no media-type on any item; the spine lists
// only a.
Entries nav_book(const std::string& nav) {
  return {{"META-INF/container.xml", kContainer},
          {"OEBPS/content.opf", package("", R"(<opf:item id="nav" href="nav.xhtml" properties="nav"/><opf:item id="a" href="a.xhtml"/>)",
                                        R"(<opf:itemref idref="a"/>)")},
          {"OEBPS/nav.xhtml", nav},
          {"OEBPS/a.xhtml", chapter("A")}};
}

// Books of a few kilobytes whose XML nests hundreds of thousands of levels
// deep: each is refused with the reader's text, and the program goes on.
TEST(EpubReader, DeeplyNestedDocumentsAreRefused) {
  struct Case {
    std::string name;
    Entries entries;
    std::string error;
  };
  // Every case nests far past the 256-level limit: 100,000 levels inside dc:creator, 1,000,000 in
  // the container, and 600,000 in the navigation list, two levels for each li and ol pair.
  const std::vector<Case> cases = {
      {"creator",
       {{"META-INF/container.xml", kContainer},
        {"OEBPS/content.opf", package("<dc:creator>" + repeated("<a>", 100000) + repeated("</a>", 100000) + "</dc:creator>", "", "")}},
       "OEBPS/content.opf nests elements deeper than 256 levels"},
      {"container",
       {{"META-INF/container.xml", "<container><rootfiles>" + repeated("<x>", 1000000) + repeated("</x>", 1000000) +
                                       R"(<rootfile full-path="OEBPS/content.opf"/></rootfiles></container>)"},
        {"OEBPS/content.opf", package("", "", "")}},
       "META-INF/container.xml nests elements deeper than 256 levels"},
      {"navigation", nav_book(nav_document(repeated("<li><a href=\"a.xhtml\"/><ol>", 300000) + repeated("</ol></li>", 300000))),
       "OEBPS/nav.xhtml nests elements deeper than 256 levels"},
  };
  for (const auto& c : cases) {
    Book book(c.entries);
    EXPECT_EQ(call_error("read_epub_info", book.path), "IO error: Failed to open EPUB: " + c.error) << c.name;
    EXPECT_EQ(call_error("read_epub_chapters", book.path), "IO error: Failed to open EPUB: " + c.error) << c.name;
  }
  // Nesting well past what real books use still reads.
  Book nested(nav_book(nav_document(repeated("<li><a href=\"a.xhtml\">In</a><ol>", 80) + repeated("</ol></li>", 80))));
  EXPECT_EQ(titles(call_ok("read_epub_chapters", nested.path)), (std::vector<std::pair<int, std::string>>{{0, "In"}}));
}

// One chapter named again and again by the spine, and one whose control
// characters each take six bytes of the reply: the budget is the reply's size.
TEST(EpubReader, ReplyBudgetCountsEveryReferenceAndEscape) {
  // The spine names a eight times and a holds 102,400 bytes, so the reply carries it eight times,
  // more than 800 KiB.
  const std::string spine = repeated(R"(<opf:itemref idref="a"/>)", 8);
  Book repeated_book({{"META-INF/container.xml", kContainer},
                      {"OEBPS/content.opf", package("", R"(<opf:item id="a" href="a.xhtml"/>)", spine)},
                      {"OEBPS/a.xhtml", std::string(100 << 10, 'x')}});
  Book escaped_book({{"META-INF/container.xml", kContainer},
                     {"OEBPS/content.opf", package("", R"(<opf:item id="a" href="a.xhtml"/>)", R"(<opf:itemref idref="a"/>)")},
                     {"OEBPS/a.xhtml", std::string(100 << 10, '\x01') + "\"\\\n\xE9"}});
  for (const auto* book : {&repeated_book, &escaped_book}) {
    const auto whole = read_epub_chapters(book->path, {.total_bytes = 8 << 20});
    ASSERT_TRUE(whole);
    const std::uint64_t size = whole.value().text.size();
    // Both replies exceed 614,400 bytes although each chapter file is only about 100 KiB.
    EXPECT_GT(size, 600u << 10);
    EXPECT_EQ(nlohmann::json::parse(whole.value().text).size(), book == &repeated_book ? 8u : 1u);
    // The cap includes its bound: a budget equal to the reply's exact length passes, and one byte
    // less fails with that number in the message.
    EXPECT_TRUE(read_epub_chapters(book->path, {.total_bytes = size}));
    const auto over = read_epub_chapters(book->path, {.total_bytes = size - 1});
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().display(), fmt::format("IO error: EPUB chapters exceed {} bytes in total", size - 1));
  }
  // Each chapter alone is far below the budget that all of them pass.
  EXPECT_FALSE(read_epub_chapters(repeated_book.path, {.total_bytes = 500 << 10}));
  EXPECT_FALSE(read_epub_chapters(escaped_book.path, {.total_bytes = 500 << 10}));
}

// The package declares an external entity naming a local file and uses it in the title; the reply,
// whether success or error, must not contain that file's text.
TEST(EpubReader, ExternalEntitiesAreNotExpanded) {
  TempDir dir;
  testing::write_bytes(dir / "secret.txt", "SECRET");
  const std::string opf = R"(<?xml version="1.0"?><!DOCTYPE package [<!ENTITY x SYSTEM "file://)" + (dir / "secret.txt") +
                          R"(">]><package><metadata><title>&x;</title></metadata><manifest/><spine/></package>)";
  Book book({{"META-INF/container.xml", kContainer}, {"OEBPS/content.opf", opf}});
  testing::Commands commands;
  const auto answer = commands.call("read_epub_info", nlohmann::json{{"path", book.path}}.dump());
  EXPECT_EQ(answer.json.find("SECRET"), std::string::npos) << answer.json;
}

// Backslashes equal slashes, doubled or trailing slashes and inner "." segments are ignored. A
// leading "./", a ".." segment, a change of case or a fragment makes two paths differ.
TEST(EpubPaths, EqualityIgnoresSeparatorsAndDotsButNotCase) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  const Case cases[] = {
      {"OEBPS/a.xhtml", "OEBPS/a.xhtml", true},   {"OEBPS\\a.xhtml", "OEBPS/a.xhtml", true},
      {"OEBPS//a.xhtml/", "OEBPS/a.xhtml", true}, {"OEBPS/./a.xhtml", "OEBPS/a.xhtml", true},
      {"./OEBPS/a.xhtml", "OEBPS/a.xhtml", false}, {"OEBPS/x/../a.xhtml", "OEBPS/a.xhtml", false},
      {"OEBPS/A.xhtml", "OEBPS/a.xhtml", false},  {"OEBPS/a.xhtml#p1", "OEBPS/a.xhtml", false},
  };
  for (const auto& c : cases) EXPECT_EQ(epub::same_path(c.a, c.b), c.equal) << c.a << " vs " << c.b;
}

TEST(EpubPaths, ReferencesResolveAgainstTheirFolder) {
  // The reference joins its folder, ".." climbs one folder, "%20" decodes to a space, and the
  // fragment is kept.
  EXPECT_EQ(epub::resolve_reference("OEBPS/nav/", "../text/ch%201.xhtml#x"), "OEBPS/text/ch 1.xhtml#x");
  // A reference starting with "/" drops the folder and counts from the archive root.
  EXPECT_EQ(epub::resolve_reference("OEBPS/", "/top.xhtml"), "top.xhtml");
  // ".." past the root is dropped rather than failing, leaving "a.xhtml".
  EXPECT_EQ(epub::resolve_reference("", "../../a.xhtml"), "a.xhtml");
}

TEST(ReadFileBinary, AnswersRawBytesOrTheReason) {
  TempDir dir;
  // The length argument keeps the embedded NUL and the bytes after it, which the literal alone
  // would cut off.
  const std::string bytes("%PDF-1.4\0\xFF\x01", 11);
  testing::write_bytes(dir / "doc.pdf", bytes);
  testing::Commands commands;
  const auto answer = commands.call("read_file_binary", nlohmann::json{{"path", dir / "doc.pdf"}}.dump());
  ASSERT_TRUE(answer.ok);
  // Binary replies carry their payload in answer.bytes rather than in the JSON text.
  ASSERT_NE(answer.bytes, nullptr);
  EXPECT_EQ(*answer.bytes, bytes);
  const std::string missing = dir / "nothing here.pdf";
  EXPECT_EQ(call_error("read_file_binary", missing), "Path not found: " + missing);
  // Passing a folder fails with an IO error rather than a not-found message.
  EXPECT_TRUE(call_error("read_file_binary", dir.path().string()).starts_with("IO error: ")) << "a folder";
}

}  // namespace
}  // namespace norvane::fs
