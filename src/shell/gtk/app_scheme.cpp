/*
 * Answers the web views' requests for the scheme from the embedded assets. serve looks the asset
 * up at once and either fails the request or starts a GTask; inflate_in_worker unpacks on another
 * thread, and finish_with_contents then hands the bytes to WebKit in the main context the task was
 * started from. Only the unpacking leaves that context.
 */
#include "shell/gtk/app_scheme.h"

#include <memory>

#include "shell/assets.h"
#include "shell/page_path.h"

namespace velkora::gtk {
namespace {

// Must match the scheme part of app_origin, from which page_uri builds its addresses.
constexpr const char* scheme_name = "velkora";

// "/<label>/<asset path>" → "<asset path>"; the page itself when nothing follows the label.
std::string asset_path_of(std::string_view request_path) {
  while (request_path.starts_with('/')) request_path.remove_prefix(1);
  // "main/assets/a.js" splits at its first slash into the label and "assets/a.js"; "main" and
  // "main/" both give index.html.
  const auto slash = request_path.find('/');
  std::string_view rest =
      slash == std::string_view::npos ? std::string_view{} : request_path.substr(slash + 1);
  if (rest.empty()) return "index.html";
  // Unescaping follows the split, so an escaped slash is not taken for the one that ends the
  // label.
  char* decoded = g_uri_unescape_string(std::string(rest).c_str(), nullptr);
  if (!decoded) return {};  // a broken escape or an escaped NUL: no asset has such a name
  std::string path(decoded);
  g_free(decoded);
  return path;
}

void finish_not_found(WebKitURISchemeRequest* request) {
  GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Not found: %s",
                              webkit_uri_scheme_request_get_uri(request));
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void inflate_in_worker(GTask* task, gpointer, gpointer task_data, GCancellable*) {
  const auto* asset = static_cast<const EmbeddedAsset*>(task_data);
  auto contents = inflate_asset(*asset);
  if (!contents) {
    g_task_return_new_error(task, G_IO_ERROR, G_IO_ERROR_INVALID_DATA, "%s",
                            contents.error().c_str());
    return;
  }
  // The task owns the string until it is propagated; the deleter runs only if that never happens.
  g_task_return_pointer(task, new std::string(std::move(contents).value()),
                        [](gpointer text) { delete static_cast<std::string*>(text); });
}

void finish_with_contents(GObject* source, GAsyncResult* result, gpointer) {
  auto* request = WEBKIT_URI_SCHEME_REQUEST(source);
  GError* error = nullptr;
  // Takes the string over from the task. Null means the worker returned an error, which is then in
  // `error`.
  std::unique_ptr<std::string> contents(
      static_cast<std::string*>(g_task_propagate_pointer(G_TASK(result), &error)));
  if (!contents) {
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  const auto* asset = static_cast<const EmbeddedAsset*>(g_task_get_task_data(G_TASK(result)));
  // Read before release() below empties `contents`.
  const auto size = static_cast<gint64>(contents->size());
  std::string* text = contents.release();  // owned by the bytes from here on
  // The bytes point into the string without copying it, and the string is deleted with their last
  // reference. The stream takes its own, so ours can be dropped right after it is made.
  GBytes* bytes = g_bytes_new_with_free_func(
      text->data(), text->size(), [](gpointer owned) { delete static_cast<std::string*>(owned); },
      text);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  // mime_type is a string_view, which need not end in a NUL, so a temporary string supplies one.
  webkit_uri_scheme_response_set_content_type(response, std::string(asset->mime_type).c_str());
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

void serve(WebKitURISchemeRequest* request, gpointer) {
  const EmbeddedAsset* asset =
      find_asset(asset_path_of(webkit_uri_scheme_request_get_path(request)));
  if (!asset) {
    finish_not_found(request);
    return;
  }
  // The task holds a reference to the request as its source object, which keeps it alive until
  // finish_with_contents has run.
  GTask* task = g_task_new(request, nullptr, finish_with_contents, nullptr);
  // The asset lies in the static table, so the task gets the bare pointer and no destroy function.
  g_task_set_task_data(task, const_cast<EmbeddedAsset*>(asset), nullptr);
  g_task_run_in_thread(task, inflate_in_worker);
  g_object_unref(task);
}

}  // namespace

std::string page_uri(const WindowSpec& spec) {
  return std::string(app_origin) + window_page_path(spec);
}

void register_app_scheme(WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, scheme_name, serve, nullptr, nullptr);
  // Secure and CORS-enabled like an https origin: module scripts, WebGL, audio and local
  // storage work as they do on the web.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme_name);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme_name);
}

}  // namespace velkora::gtk
