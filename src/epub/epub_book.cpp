/*
 * Opens an EPUB from its ZIP archive and fills an EpubBook in one pass. EpubBook::open builds the
 * book, then PackageReader follows the chain: container.xml names the package document, whose
 * metadata, manifest and spine are copied into the book, and then the table of contents is read
 * from a navigation document or the NCX. Every XML document goes through parse, which refuses one
 * nested deeper than kMaxXmlDepth before the recursive helpers walk it. Names are matched by local
 * name, so a namespace prefix is ignored, and each href is resolved against the folder of the
 * document that holds it.
 */
#include "epub/epub_book.h"

#include <string_view>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "epub/book_paths.h"

namespace norvane::epub {
namespace {

// Far deeper than the package, container and navigation documents of any
// real book need, and shallow enough for the walks below to recurse.
constexpr size_t kMaxXmlDepth = 256;

std::string_view local_name(const pugi::xml_node& node) {
  const std::string_view name = node.name();
  const size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Matches on the part after the first colon, so "opf:href" and "href" both match "href", and the
// first match wins. An absent attribute gives "", not null, so callers can build strings from the
// result directly.
const char* attribute(const pugi::xml_node& node, std::string_view name) {
  for (const auto& attr : node.attributes()) {
    std::string_view full = attr.name();
    const size_t colon = full.find(':');
    if ((colon == std::string_view::npos ? full : full.substr(colon + 1)) == name) return attr.value();
  }
  return "";
}

pugi::xml_node child(const pugi::xml_node& node, std::string_view name) {
  for (const auto& each : node.children()) {
    if (each.type() == pugi::node_element && local_name(each) == name) return each;
  }
  // pugixml gives empty results for calls on an empty node, so calls such as child(child(point,
  // "navLabel"), "text") can chain without checks.
  return {};
}

// The first element of that local name in document order, the node itself included.
pugi::xml_node find(const pugi::xml_node& node, std::string_view name) {
  if (node.type() == pugi::node_element && local_name(node) == name) return node;
  for (const auto& each : node.children()) {
    if (auto found = find(each, name)) return found;
  }
  return {};
}

void append_text(const pugi::xml_node& node, std::string& out) {
  for (const auto& each : node.children()) {
    if (each.type() == pugi::node_pcdata || each.type() == pugi::node_cdata) out += each.value();
    else if (each.type() == pugi::node_element) append_text(each, out);
  }
}

// The node's text with runs of white space made one blank, ends trimmed.
std::string text_of(const pugi::xml_node& node) {
  std::string raw;
  append_text(node, raw);
  std::string out;
  bool blank = false;
  for (char c : raw) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      // blank is set only once something has been kept, so leading white space is dropped.
      // Trailing white space sets it, but no character follows to emit it. For example, "  a \n b
      // " gives "a b".
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

// Only the blank character separates tokens. Because the loop runs while start <= size, the last
// token is tested even when it is empty. In "nav scripted", the token "nav" matches.
bool has_token(std::string_view list, std::string_view token) {
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(' ', start);
    if (end == std::string_view::npos) end = list.size();
    if (list.substr(start, end - start) == token) return true;
    start = end + 1;
  }
  return false;
}

std::string problem_text(EntryProblem problem, std::string_view name, std::uint64_t limit) {
  switch (problem) {
    case EntryProblem::Missing: return fmt::format("{} is missing", name);
    case EntryProblem::Unreadable: return fmt::format("{} cannot be read", name);
    case EntryProblem::TooLarge: return fmt::format("{} is larger than {} bytes", name, limit);
  }
  // Reached only when problem holds a value outside the three enumerators.
  return {};
}

// Whether elements nest deeper than `limit` below `root`. Walks the tree
// without recursion, for the tree itself may be millions of levels deep.
bool nests_deeper(const pugi::xml_node& root, size_t limit) {
  size_t depth = 0;
  pugi::xml_node node = root.first_child();
  while (node && node != root) {
    // depth counts the nodes with children on the path below root. A text node counts as a child,
    // so an element holding only text adds a level.
    if (node.first_child()) {
      if (++depth > limit) return true;
      node = node.first_child();
      continue;
    }
    // Climbs until a node with a next sibling is found, undoing one level per step. Reaching root
    // ends the walk.
    while (node != root && !node.next_sibling()) {
      node = node.parent();
      --depth;
    }
    if (node != root) node = node.next_sibling();
  }
  return false;
}

// pugixml expands only the predefined and numeric entities and never loads
// an external one, so a document cannot pull in other files. The walks
// over a parsed document recurse once per level, so a document nested
// deeper than any real book is refused here, before any walk starts.
Result<pugi::xml_document*, std::string> parse(pugi::xml_document& document, const std::string& bytes, std::string_view name) {
  const auto parsed = document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default);
  if (!parsed) return fail(fmt::format("{} is not well-formed XML: {}", name, parsed.description()));
  if (nests_deeper(document, kMaxXmlDepth)) return fail(fmt::format("{} nests elements deeper than {} levels", name, kMaxXmlDepth));
  // The caller's document owns every node taken from it, so it must outlive them.
  return &document;
}

// Each li becomes one entry. An a gives a label and a resolved target; otherwise a span gives a
// label only, with an empty target. An li with neither still yields an entry with an empty label.
// A nested ol recurses one call per level.
std::vector<TocNode> nav_entries(const pugi::xml_node& list, std::string_view folder) {
  std::vector<TocNode> entries;
  for (const auto& item : list.children()) {
    if (item.type() != pugi::node_element || local_name(item) != "li") continue;
    TocNode node;
    if (auto link = child(item, "a")) {
      node.label = text_of(link);
      node.target = resolve_reference(folder, attribute(link, "href"));
    } else if (auto span = child(item, "span")) {
      node.label = text_of(span);
    }
    if (auto sublist = child(item, "ol")) node.children = nav_entries(sublist, folder);
    entries.push_back(std::move(node));
  }
  return entries;
}

// navPoints nest directly inside their parent navPoint, so the recursion runs on point itself. A
// missing navLabel gives an empty label.
std::vector<TocNode> ncx_entries(const pugi::xml_node& parent, std::string_view folder) {
  std::vector<TocNode> entries;
  for (const auto& point : parent.children()) {
    if (point.type() != pugi::node_element || local_name(point) != "navPoint") continue;
    TocNode node;
    node.label = text_of(child(child(point, "navLabel"), "text"));
    node.target = resolve_reference(folder, attribute(child(point, "content"), "src"));
    node.children = ncx_entries(point, folder);
    entries.push_back(std::move(node));
  }
  return entries;
}

// The toc nav of a navigation document, else its first nav.
pugi::xml_node toc_nav(const pugi::xml_node& root) {
  pugi::xml_node first;
  // Starts at the first nav in document order and then looks only at that nav's following
  // siblings. Because the type is read by local name, epub:type matches.
  for (auto nav = find(root, "nav"); nav; nav = nav.next_sibling()) {
    if (nav.type() != pugi::node_element || local_name(nav) != "nav") continue;
    if (has_token(attribute(nav, "type"), "toc")) return nav;
    if (!first) first = nav;
  }
  return first;
}

}  // namespace

// Fills a book from its archive, step by step.
struct PackageReader {
  // The book being filled. PackageReader is a friend of EpubBook, so it writes the private members
  // directly.
  EpubBook& book;

  Result<std::string, std::string> entry(const std::string& name) const {
    auto bytes = book.archive_.read(name, book.limits_.entry_bytes);
    if (!bytes) return fail(problem_text(bytes.error(), name, book.limits_.entry_bytes));
    return std::move(bytes.value());
  }

  Result<std::string, std::string> package_path() const {
    auto container = entry("META-INF/container.xml");
    if (!container) return container;
    pugi::xml_document document;
    if (auto parsed = parse(document, container.value(), "META-INF/container.xml"); !parsed) return fail(parsed.error());
    const std::string path = attribute(find(document, "rootfile"), "full-path");
    if (path.empty()) return fail(std::string("META-INF/container.xml names no package document"));
    // Resolving from the archive root normalizes the path, so "./OEBPS/content.opf" becomes
    // "OEBPS/content.opf".
    return resolve_reference("", path);
  }

  Result<Nothing, std::string> read_package() {
    auto path = package_path();
    if (!path) return fail(path.error());
    auto bytes = entry(path.value());
    if (!bytes) return fail(bytes.error());
    pugi::xml_document document;
    if (auto parsed = parse(document, bytes.value(), path.value()); !parsed) return fail(parsed.error());
    const auto package = find(document, "package");
    if (!package) return fail(fmt::format("{} is not a package document", path.value()));
    // Manifest hrefs are relative to the package document's folder: with package
    // "OEBPS/content.opf", href "text/ch1.xhtml" becomes "OEBPS/text/ch1.xhtml".
    const std::string folder = folder_of(path.value());
    for (const auto& element : child(package, "metadata").children()) {
      // Only the element's local name and flattened text are kept, in order; none of its
      // attributes are recorded.
      if (element.type() == pugi::node_element) book.metadata_.push_back({std::string(local_name(element)), text_of(element)});
    }
    for (const auto& item : child(package, "manifest").children()) {
      if (item.type() != pugi::node_element || local_name(item) != "item") continue;
      // emplace keeps the first item for an id, so a later duplicate is ignored. An item without
      // an id is keyed by "".
      book.manifest_.emplace(attribute(item, "id"), EpubBook::Item{resolve_reference(folder, attribute(item, "href")),
                                                                   attribute(item, "media-type"), attribute(item, "properties")});
    }
    const auto spine = child(package, "spine");
    for (const auto& ref : spine.children()) {
      // Spine ids are stored as written and not checked against the manifest. For an unknown id,
      // item_path gives nullopt and resource gives Missing.
      if (ref.type() == pugi::node_element && local_name(ref) == "itemref") book.spine_.emplace_back(attribute(ref, "idref"));
    }
    // The spine's toc attribute names the NCX id. It is used only when no navigation document
    // yields entries.
    return read_toc(attribute(spine, "toc"));
  }

  // The navigation document when there is one with entries, else the NCX.
  Result<Nothing, std::string> read_toc(const std::string& ncx_id) {
    // manifest_ is a std::map, so navigation items are tried in id order, and the first one that
    // yields entries wins. One with no toc ol, or an empty one, falls through to the next.
    for (const auto& [id, item] : book.manifest_) {
      if (!has_token(item.properties, "nav")) continue;
      auto parsed = toc_document(item.path);
      if (!parsed) return fail(parsed.error());
      if (auto list = child(toc_nav(*parsed.value()), "ol")) book.toc_ = nav_entries(list, folder_of(item.path));
      if (!book.toc_.empty()) return Nothing{};
    }
    const EpubBook::Item* ncx = nullptr;
    // The id named by the spine comes first, whatever its media type. Otherwise the first item in
    // id order with the NCX media type is used.
    if (auto found = book.manifest_.find(ncx_id); found != book.manifest_.end()) ncx = &found->second;
    for (const auto& [id, item] : book.manifest_) {
      if (ncx == nullptr && item.media_type == "application/x-dtbncx+xml") ncx = &item;
    }
    // A book with neither source is still opened, with an empty table of contents.
    if (ncx == nullptr) return Nothing{};
    auto parsed = toc_document(ncx->path);
    if (!parsed) return fail(parsed.error());
    // In an empty document, find gives a null node with no children, so a missing NCX leaves toc_
    // empty.
    book.toc_ = ncx_entries(find(*parsed.value(), "navMap"), folder_of(ncx->path));
    return Nothing{};
  }

  // A table-of-contents document that is missing counts as none; one that
  // cannot be read or parsed makes the book unreadable.
  Result<std::shared_ptr<pugi::xml_document>, std::string> toc_document(const std::string& path) {
    // xml_document cannot be copied, so it is handed out behind a shared_ptr that keeps it, and
    // every node in it, alive past this call.
    auto document = std::make_shared<pugi::xml_document>();
    auto bytes = book.archive_.read(path, book.limits_.entry_bytes);
    // A missing file returns the empty document, which has no nav or navMap, so the caller finds
    // no entries in it.
    if (!bytes && bytes.error() == EntryProblem::Missing) return document;
    if (!bytes) return fail(problem_text(bytes.error(), path, book.limits_.entry_bytes));
    if (auto parsed = parse(*document, bytes.value(), path); !parsed) return fail(parsed.error());
    return document;
  }
};

Result<EpubBook, std::string> EpubBook::open(const std::string& path, const ReadLimits& limits) {
  auto archive = ZipArchive::open(path);
  if (!archive) return fail(archive.error());
  // The book exists before reading so that PackageReader can fill it in place. On any failure the
  // book is dropped and only the text is returned.
  EpubBook book(std::move(archive.value()), limits);
  if (auto read = PackageReader{book}.read_package(); !read) return fail(read.error());
  return book;
}

std::optional<std::string> EpubBook::item_path(const std::string& id) const {
  const auto found = manifest_.find(id);
  if (found == manifest_.end()) return std::nullopt;
  return found->second.path;
}

// An unknown id is reported as Missing, the same as an entry absent from the archive.
Result<std::string, EntryProblem> EpubBook::resource(const std::string& id) const {
  const auto found = manifest_.find(id);
  if (found == manifest_.end()) return fail(EntryProblem::Missing);
  return archive_.read(found->second.path, limits_.entry_bytes);
}

}  // namespace norvane::epub
