/*
 * Turns a web address into a Markdown clip. clip_page fetches the page, reads its title and meta
 * tags with patterns compiled once, and converts the article to Markdown. The article extractor is
 * tried first. When its output converts to blank Markdown, the first matching container of the
 * page (article, main, content div, body) is used instead, or else the whole page. clip_pages
 * clips a list of addresses, and to_json writes ClipResult records with null for missing optional
 * texts.
 */
#include "commands/webclip/clip_commands.h"

#include <array>

#include <nlohmann/json.hpp>

#include "article/extractor.h"
#include "lib/logging.h"
#include "lib/utf8.h"
#include "webclip/html_to_markdown.h"

namespace norvane::webclip {
namespace {

// The pattern is case-insensitive and lets dot match newlines. It matches only a meta tag whose
// attribute comes before content, and captures a content value that holds no quote of either kind.
std::unique_ptr<RE2> meta_pattern(std::string_view attribute, std::string_view key) {
  return compile_pattern(R"((?is)<meta\s+[^>]*)" + std::string(attribute) + R"(=["'])" + std::string(key) +
                         R"(["']\s+[^>]*content=["']([^"']+)["'])");
}

struct MetadataPatterns {
  // The match is non-greedy, so the first closing title tag ends it.
  std::unique_ptr<RE2> title = compile_pattern("(?is)<title[^>]*>(.*?)</title>");
  std::unique_ptr<RE2> og_title = meta_pattern("property", "og:title");
  std::unique_ptr<RE2> author = meta_pattern("name", "author");
  std::unique_ptr<RE2> article_author = meta_pattern("property", "article:author");
  std::unique_ptr<RE2> site_name = meta_pattern("property", "og:site_name");
  std::unique_ptr<RE2> description = meta_pattern("name", "description");
  std::unique_ptr<RE2> og_description = meta_pattern("property", "og:description");
  std::unique_ptr<RE2> og_image = meta_pattern("property", "og:image");
  std::unique_ptr<RE2> twitter_image = meta_pattern("name", "twitter:image");
  // fallback_html tries these in this order. A capture ends at the first matching closing tag,
  // whether or not that tag belongs to a nested element.
  std::array<std::unique_ptr<RE2>, 5> containers = {
      compile_pattern("(?is)<article[^>]*>(.*?)</article>"),
      compile_pattern("(?is)<main[^>]*>(.*?)</main>"),
      compile_pattern(R"((?is)<div[^>]*class=["'][^"']*content[^"']*["'][^>]*>(.*?)</div>)"),
      compile_pattern(R"((?is)<div[^>]*id=["']content["'][^>]*>(.*?)</div>)"),
      compile_pattern("(?is)<body[^>]*>(.*?)</body>"),
  };
};

const MetadataPatterns& metadata_patterns() {
  // Compiled once on first use; the initialization of a function-local static is thread-safe in
  // C++.
  static const MetadataPatterns compiled;
  return compiled;
}

// The first pattern that gives a value; a later one is read only when the
// earlier gives none.
std::optional<std::string> first_of(std::string_view page, const RE2* first, const RE2* then) {
  auto value = first_capture(page, first);
  // A value that is present but empty still counts, so the second pattern is then not read.
  return value ? value : first_capture(page, then);
}

// clean_html runs before the Markdown conversion.
std::string converted(std::string_view html) { return html_to_markdown(clean_html(html)); }

// The article of a page as the extractor finds it: its title and its HTML.
struct Article {
  std::string title;
  std::string content;
};

// A page the extractor refuses (too large or too deeply nested) gives no
// article, and the clip takes the fallback containers.
Article extract(std::string_view page, const url::Url& address) {
  // Only PageRefused is caught, and other exceptions pass to the caller. An empty Article sends
  // page_markdown to the fallback whenever its conversion is blank.
  try {
    auto extraction = article::extract_article(page, address);
    return {std::move(extraction.title), std::move(extraction.content)};
  } catch (const article::PageRefused&) {
    return {};
  }
}

void log_fetch(const FetchedPage& page, std::string_view request) {
  // A request that does not parse is logged as empty, beside the address the page was fetched
  // from.
  const auto parsed = url::parse(request);
  logging::logger("norvane_lib::commands::webclip")
      ->info("Web clip fetched {} ({} bytes) from {}", loggable(page.address), page.body.size(),
             parsed ? loggable(*parsed) : std::string());
}

}  // namespace

std::string to_json(const ClipResult& result) {
  nlohmann::ordered_json record;
  const auto optional = [](const std::optional<std::string>& text) {
    return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
  };
  record["url"] = result.url;
  record["title"] = result.title;
  record["author"] = optional(result.author);
  record["site_name"] = optional(result.site_name);
  record["description"] = optional(result.description);
  record["lead_image"] = optional(result.lead_image);
  record["markdown"] = result.markdown;
  record["word_count"] = result.word_count;
  record["method"] = result.method;
  // With the replace handler, invalid UTF-8 in any text is replaced during dump instead of
  // throwing.
  return record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string to_json(const std::vector<ClipResult>& results) {
  std::string out = "[";
  for (const auto& result : results) {
    // After '[' the size is 1, so a comma precedes every record but the first.
    if (out.size() > 1) out += ',';
    out += to_json(result);
  }
  return out + "]";
}

std::optional<std::string> first_capture(std::string_view page, const RE2* pattern) {
  if (!pattern) return std::nullopt;
  // Group 0 is the whole match. A pattern without a capturing group, and a group that took no part
  // in the match (null data), both give none.
  std::vector<std::string_view> groups(1 + pattern->NumberOfCapturingGroups());
  if (groups.size() < 2 || !find_first(*pattern, page, groups) || !groups[1].data()) return std::nullopt;
  return decode_entities(trim_white_space(groups[1]));
}

PageMetadata read_metadata(std::string_view page) {
  const auto& p = metadata_patterns();
  PageMetadata metadata;
  // The title falls back to "Untitled" only when neither the title tag nor og:title matches;
  // clip_page may still replace it with the extractor's title.
  metadata.title = first_of(page, p.title.get(), p.og_title.get()).value_or("Untitled");
  metadata.author = first_of(page, p.author.get(), p.article_author.get());
  metadata.site_name = first_capture(page, p.site_name.get());
  metadata.description = first_of(page, p.description.get(), p.og_description.get());
  metadata.lead_image = first_of(page, p.og_image.get(), p.twitter_image.get());
  return metadata;
}

std::string_view fallback_html(std::string_view page) {
  for (const auto& container : metadata_patterns().containers) {
    std::array<std::string_view, 2> groups;
    // Group 1 is the container's inner HTML. A pattern that failed to compile is null and is
    // skipped.
    if (container && find_first(*container, page, groups)) return groups[1];
  }
  return page;
}

PageMarkdown page_markdown(std::string_view page, const url::Url& address) {
  auto article = extract(page, address);
  // The Markdown is tested after trimming, so an article of only white space counts as none. The
  // fallback path reports no title.
  if (auto markdown = converted(article.content); !trim_white_space(markdown).empty()) {
    return {std::move(article.content), std::move(markdown), "readability", std::move(article.title)};
  }
  std::string fallback(fallback_html(page));
  std::string markdown = converted(fallback);
  return {std::move(fallback), std::move(markdown), "fallback", {}};
}

Result<ClipResult, ClipError> clip_page(const std::string& address, const TextMap& headers, const FetchOptions& options) {
  if (trim_white_space(address).empty()) return fail(ClipError::invalid_url("URL is empty"));
  const bool has_scheme = address.starts_with("http://") || address.starts_with("https://");
  const std::string request = has_scheme ? address : "https://" + address;
  auto fetched = fetch_page(request, headers, options);
  if (!fetched) return fail(fetched.error());
  const auto& page = fetched.value();
  log_fetch(page, request);

  // The metadata and the article are both read from this one decoded text.
  const std::string text = utf8::to_lossy(page.body);
  auto metadata = read_metadata(text);
  auto converted_page = page_markdown(text, page.address);
  // Blank Markdown from both the article and the fallback fails the clip.
  if (trim_white_space(converted_page.markdown).empty()) return fail(ClipError::empty_content());
  // A non-blank extractor title wins over the page's; fallback clips keep the metadata title.
  if (!trim_white_space(converted_page.title).empty()) metadata.title = std::move(converted_page.title);
  ClipResult result;
  // The url is that of the fetched page, not the request text.
  result.url = page.address.href();
  result.markdown = std::move(converted_page.markdown);
  result.method = std::move(converted_page.method);
  result.word_count = count_words(result.markdown);
  result.title = std::move(metadata.title);
  result.author = std::move(metadata.author);
  result.site_name = std::move(metadata.site_name);
  result.description = std::move(metadata.description);
  result.lead_image = std::move(metadata.lead_image);
  return result;
}

std::vector<ClipResult> clip_pages(const std::vector<std::string>& addresses, const TextMap& headers, const FetchOptions& options) {
  std::vector<ClipResult> results;
  for (const auto& address : addresses) {
    if (trim_white_space(address).empty()) continue;
    // Failed clips are dropped along with their errors, so the result can be shorter than the
    // input and its positions need not line up with it.
    if (auto result = clip_page(address, headers, options)) results.push_back(std::move(result).value());
  }
  return results;
}

Result<ClipResult, ClipError> clip_url(const std::string& address, const std::optional<TextMap>& headers) {
  // Absent headers mean none are sent, and the fetch uses default options.
  return clip_page(address, headers.value_or(TextMap{}), FetchOptions{});
}

std::vector<ClipResult> clip_urls(const std::vector<std::string>& addresses, const std::optional<TextMap>& headers) {
  return clip_pages(addresses, headers.value_or(TextMap{}), FetchOptions{});
}

}  // namespace norvane::webclip
