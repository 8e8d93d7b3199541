#include "shell/gtk/asset_scheme.h"

#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <asio/post.hpp>

#include "lib/runtime.h"
#include "shell/core/asset_serving.h"
#include "shell/core/main_thread.h"
#include "shell/core/reply_bytes.h"

namespace norvane::shell::gtk {
namespace {

struct Sources {
  const config::AssetBundle& assets;
  const LocalImageRoots& image_roots;
};

// The body's bytes, owned by the GBytes from here on.
GBytes* body_bytes(std::vector<uint8_t> body) {
  auto* owned = new std::vector<uint8_t>(std::move(body));
  return g_bytes_new_with_free_func(owned->data(), owned->size(), [](gpointer data) { delete static_cast<std::vector<uint8_t>*>(data); },
                                    owned);
}

// A binary reply's bytes, handed over without a copy.
GBytes* held_bytes(const ByteBuffer& buffer) {
  auto* owned = new ByteBuffer(buffer);
  return g_bytes_new_with_free_func(buffer->data(), buffer->size(), [](gpointer data) { delete static_cast<ByteBuffer*>(data); }, owned);
}

// Answers the request with `answer`, whose body is `bytes`, handed over.
void finish(WebKitURISchemeRequest* request, const AssetResponse& answer, GBytes* bytes) {
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, answer.status, nullptr);
  webkit_uri_scheme_response_set_content_type(response, answer.content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", answer.content_type.c_str());
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", answer.allow_origin.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// A request that waits for its answer while its file is read on the
// runtime. WebKit's objects are released on the main loop only: whichever
// thread drops the last copy, the request goes there to be let go.
struct WaitingRequest {
  explicit WaitingRequest(WebKitURISchemeRequest* request) : request(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))) {}
  ~WaitingRequest() { g_object_unref(request); }
  WaitingRequest(const WaitingRequest&) = delete;
  WaitingRequest& operator=(const WaitingRequest&) = delete;
  WebKitURISchemeRequest* request;
};

// A local image is a file of the user's folders: its read may wait on the
// disk, so it runs on the runtime and the answer comes back on the main loop.
void serve_local_image_later(WebKitURISchemeRequest* request, std::string_view path, std::vector<std::filesystem::path> roots) {
  auto waiting = released_on_main(new WaitingRequest(request));
  asio::post(runtime(), [waiting = std::move(waiting), path = std::string(path), roots = std::move(roots)]() mutable {
    AssetResponse answer;
    try {
      answer = serve_local_image(path, roots, kOrigin);
    } catch (const std::exception& error) {
      const std::string_view text(error.what());
      answer = {.status = 500, .content_type = "text/plain", .body = {text.begin(), text.end()}, .allow_origin = kOrigin};
    }
    post_to_main([waiting = std::move(waiting), answer = std::move(answer)]() mutable {
      GBytes* bytes = body_bytes(std::move(answer.body));
      finish(waiting->request, answer, bytes);
    });
  });
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
  assert_main_thread();
  const auto& sources = *static_cast<const Sources*>(data);
  const std::string_view uri = webkit_uri_scheme_request_get_uri(request);
  const auto path = is_app_address(uri.data()) ? uri.substr(std::strlen(kOrigin)) : std::string_view("/");
  if (path.starts_with(kLocalFilePrefix)) return serve_local_image_later(request, path, sources.image_roots.get());
  if (path.starts_with(kReplyBytesPrefix)) {
    const auto held = shell::reply_bytes().take(path);
    const AssetResponse answer{.status = held ? 200 : 404, .content_type = "application/octet-stream", .body = {}, .allow_origin = kOrigin};
    return finish(request, answer, held ? held_bytes(*held) : body_bytes({}));
  }
  auto answer = serve_asset(sources.assets, path, kOrigin);
  GBytes* bytes = body_bytes(std::move(answer.body));
  finish(request, answer, bytes);
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context, const config::AssetBundle& assets,
                           const LocalImageRoots& image_roots) {
  // Lives as long as the context, which lives as long as the process.
  auto* sources = new Sources{assets, image_roots};
  webkit_web_context_register_uri_scheme(context, kScheme, serve, sources, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
}

bool is_app_address(const char* uri) {
  if (!uri) return false;
  const std::string_view address(uri);
  const std::string_view origin(kOrigin);
  return address.starts_with(origin) && (address.size() == origin.size() || address[origin.size()] == '/');
}

}  // namespace norvane::shell::gtk
