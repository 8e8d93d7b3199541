#pragma once
// "clip_url" and "clip_urls": fetch pages by address and turn each into a
// Markdown note with the page's metadata.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/command_args.h"
#include "lib/result.h"
#include "url/url.h"
#include "webclip/clip_error.h"
#include "webclip/page_fetch.h"
#include "webclip/text_patterns.h"

namespace norvane::webclip {

struct ClipResult {
  std::string url;
  std::string title;
  std::optional<std::string> author;
  std::optional<std::string> site_name;
  std::optional<std::string> description;
  std::optional<std::string> lead_image;  // as the page gives it, not resolved
  std::string markdown;
  uint64_t word_count = 0;
  std::string method;  // "readability" or "fallback"
};

std::string to_json(const ClipResult& result);
std::string to_json(const std::vector<ClipResult>& results);

struct PageMetadata {
  std::string title;
  std::optional<std::string> author;
  std::optional<std::string> site_name;
  std::optional<std::string> description;
  std::optional<std::string> lead_image;
};

// Group 1 of the first match of `pattern`, trimmed and entity-decoded;
// absent when the pattern did not compile (null), does not match, or its
// group took no part. Present even when empty.
std::optional<std::string> first_capture(std::string_view page, const RE2* pattern);

// The title, author, site name, description and lead image of a page, from
// its title element and meta tags.
PageMetadata read_metadata(std::string_view page);

// The HTML converted when no article comes out: the inside of the first
// container that matches (article, main, a content division, the body),
// else the whole page.
std::string_view fallback_html(std::string_view page);

// What a clip converts of a page and what it gives: the extracted article
// when its Markdown holds some text, else the fallback container.
struct PageMarkdown {
  std::string html;      // the HTML converted
  std::string markdown;  // may be blank only for the fallback
  std::string method;    // "readability" or "fallback"
  std::string title;     // the extraction's title; empty for the fallback
};

// The Markdown of a page's text (decoded), whose relative images resolve
// against `address`.
PageMarkdown page_markdown(std::string_view page, const url::Url& address);

// One page: fetch, metadata, article or fallback, Markdown, word count.
Result<ClipResult, ClipError> clip_page(const std::string& address, const TextMap& headers, const FetchOptions& options);

// The commands, with the standard fetch limits.
Result<ClipResult, ClipError> clip_url(const std::string& address, const std::optional<TextMap>& headers);
// The successes in input order; blank addresses are skipped and failures dropped.
std::vector<ClipResult> clip_urls(const std::vector<std::string>& addresses, const std::optional<TextMap>& headers);
std::vector<ClipResult> clip_pages(const std::vector<std::string>& addresses, const TextMap& headers, const FetchOptions& options);

}  // namespace norvane::webclip
