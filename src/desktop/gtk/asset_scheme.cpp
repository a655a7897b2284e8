/*
 * Serves the embedded assets to WebKit under the custom asset scheme. Each request must be an
 * asset URL. It is looked up by path and answered with the asset's bytes, content type and status
 * 200, or else with a not-found error.
 */
#include "desktop/gtk/asset_scheme.hpp"

#include <memory>

#include "desktop/asset_urls.hpp"

namespace vemra::desktop::gtk {
namespace {

void finish_not_found(WebKitURISchemeRequest* request, const char* path) {
  g_autoptr(GError) error =
      g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no embedded asset at %s", path);
  webkit_uri_scheme_request_finish_error(request, error);
}

void handle_request(WebKitURISchemeRequest* request, gpointer user_data) {
  const auto* assets = static_cast<const DecodedAssets*>(user_data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  // A URI outside the asset URL form is refused before any lookup, and a missing path is looked up
  // as /.
  if (!is_asset_url(uri ? uri : "")) {
    finish_not_found(request, path ? path : "");
    return;
  }
  auto asset = assets->find(path ? path : "/");
  if (!asset) {
    finish_not_found(request, path ? path : "");
    return;
  }
  // The stream reads the kept bytes themselves and holds them while it reads.
  auto* held = new std::shared_ptr<const ServedAsset>(asset);
  g_autoptr(GBytes) data = g_bytes_new_with_free_func(
      asset->bytes.data(), asset->bytes.size(),
      [](gpointer p) { delete static_cast<std::shared_ptr<const ServedAsset>*>(p); }, held);
  g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(data);
  g_autoptr(WebKitURISchemeResponse) response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(data)));
  webkit_uri_scheme_response_set_content_type(response, asset->content_type.c_str());
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  webkit_uri_scheme_request_finish_with_response(request, response);
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context, const DecodedAssets* assets) {
  // The assets pointer is passed with no destroy notify, so the assets must outlive the web
  // context.
  webkit_web_context_register_uri_scheme(context, ASSET_SCHEME, handle_request,
                                         const_cast<DecodedAssets*>(assets), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, ASSET_SCHEME);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, ASSET_SCHEME);
}

}  // namespace vemra::desktop::gtk
