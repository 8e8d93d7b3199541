#include "shell/core/asset_serving.h"

#include <optional>
#include <string>

#include "lib/utf8.h"
#include "shell/core/asset_path.h"
#include "shell/core/content_type.h"

namespace norvane::shell {
namespace {

struct FoundFile {
  std::string key;
  std::vector<std::uint8_t> bytes;
};

// The file itself, then the page of that name, then the folder's index page,
// and finally the interface's own page, which routes on the client.
std::optional<FoundFile> find_file(const config::AssetBundle& bundle, const std::string& file) {
  for (const std::string& candidate : {file, file + ".html", file + "/index.html",
                                       std::string("index.html")}) {
    std::string key = asset_key(candidate);
    if (auto bytes = bundle.get(key)) return FoundFile{std::move(key), std::move(*bytes)};
  }
  return std::nullopt;
}

// Pages are served as text, so a stray invalid byte shows as U+FFFD instead
// of reaching the web view's decoder.
std::vector<std::uint8_t> as_page_text(const std::vector<std::uint8_t>& bytes) {
  const std::string text = utf8::to_lossy({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
  return {text.begin(), text.end()};
}

AssetResponse missing_page(std::string_view origin) {
  constexpr std::string_view kText = "asset not found: /index.html";
  return {.status = 500,
          .content_type = "text/plain",
          .body = {kText.begin(), kText.end()},
          .allow_origin = std::string(origin)};
}

}  // namespace

AssetResponse serve_asset(const config::AssetBundle& bundle, std::string_view request_path,
                          std::string_view origin) {
  const std::string file = requested_file(request_path);
  std::optional<FoundFile> found = find_file(bundle, file);
  if (!found) return missing_page(origin);
  std::vector<std::uint8_t> body =
      found->key.ends_with(".html") ? as_page_text(found->bytes) : std::move(found->bytes);
  return {.status = 200,
          .content_type = std::string(content_type_for(file, body)),
          .body = std::move(body),
          .allow_origin = std::string(origin)};
}

}  // namespace norvane::shell
