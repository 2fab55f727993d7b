// The page's bridge: the injected script and the two script message handlers (commands, console).
#include <cstdio>

#include "app/navigation_policy.hpp"
#include "app/startup.hpp"
#include "bridge/bridge_script.hpp"
#include "platform/gtk/gtk_host.hpp"

namespace norbela::platform::gtk {

namespace {

std::string message_text(WebKitJavascriptResult* result) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  gchar* text = jsc_value_is_string(value) ? jsc_value_to_string(value) : jsc_value_to_json(value, 0);
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

// Only the app's own pages may use the bridge: the handler exists only in the main view's content
// manager, and the main view must currently show an app page.
bool from_app_page(const GtkHost& host) {
  if (!host.view) return false;
  const char* uri = webkit_web_view_get_uri(host.view);
  return uri && app::classify_navigation(uri) == app::NavigationTarget::App;
}

void on_command_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto& host = *static_cast<GtkHost*>(data);
  if (!from_app_page(host)) {
    std::fprintf(stderr, "norbela: message du pont ignoré (page hors de l'application)\n");
    return;
  }
  host.messages->on_message(message_text(result), *host.page);
}

void on_console_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
  const auto text = message_text(result);
  if (text == "startup: page scripts done") app::trace_startup("page scripts done");
  std::fprintf(stderr, "norbela: console %s\n", text.c_str());
}

}  // namespace

WebKitUserContentManager* create_content_manager(GtkHost& host) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  const std::string command_signal = "script-message-received::" + std::string(bridge::kMessageHandlerName);
  const std::string console_signal = "script-message-received::" + std::string(bridge::kConsoleHandlerName);
  g_signal_connect(content, command_signal.c_str(), G_CALLBACK(on_command_message), &host);
  g_signal_connect(content, console_signal.c_str(), G_CALLBACK(on_console_message), &host);
  webkit_user_content_manager_register_script_message_handler(content, bridge::kMessageHandlerName.data());
  webkit_user_content_manager_register_script_message_handler(content, bridge::kConsoleHandlerName.data());

  // User scripts are not subject to the page's content security policy.
  WebKitUserScript* script = webkit_user_script_new(host.setup.user_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  return content;
}

}  // namespace norbela::platform::gtk
