// app://localhost: every request is answered by the host's SchemeHandler from memory.
#include <libsoup/soup.h>

#include <string>

#include "app/startup.hpp"
#include "platform/gtk/gtk_host.hpp"

namespace norbela::platform::gtk {

namespace {

// Answers each app-scheme request synchronously. host.scheme builds the whole answer in memory,
// and the answer is wrapped in a memory stream and handed to WebKit with its status, media type
// and headers. host.scheme must be set before the first request arrives.
void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  auto& host = *static_cast<GtkHost*>(data);
  // The path string is only built when startup tracing is on.
  if (app::startup_tracing()) app::trace_startup(std::string("request ") + webkit_uri_scheme_request_get_path(request));
  SchemeResponse answer = host.scheme->handle(webkit_uri_scheme_request_get_uri(request));

  // The stream reads the decompressed body in place; it is freed with the stream.
  auto* body = new std::string(std::move(answer.body));
  const gsize size = body->size();
  // The body string is moved to the heap so that GBytes points at its bytes without a copy. The
  // free function deletes the string once the last reference to the bytes, held by the stream, is
  // dropped.
  GBytes* bytes = g_bytes_new_with_free_func(body->data(), size, [](gpointer data) { delete static_cast<std::string*>(data); },
                                             body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  // The stream keeps its own reference to the bytes, so this one can be released.
  g_bytes_unref(bytes);

  // The length is passed explicitly, for example 1234 for a 1234-byte body, so WebKit knows the
  // full content length up front.
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  g_object_unref(stream);
  // Status and reason come straight from the handler's answer; SchemeResponse defaults them to 200
  // and "OK".
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(answer.status), answer.reason.c_str());
  webkit_uri_scheme_response_set_content_type(response, answer.media_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : answer.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership of headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

}  // namespace

void register_app_scheme_on(GtkHost& host, WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, host.setup.scheme.c_str(), on_scheme_request, &host, nullptr);
}

}  // namespace norbela::platform::gtk
