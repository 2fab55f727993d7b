// The web context: persistent storage, French, the app scheme's security flags, automation, downloads.
#include <glib/gstdio.h>

#include <vector>

#include "app/startup.hpp"
#include "platform/gtk/gtk_host.hpp"

namespace norbela::platform::gtk {

WebKitWebContext* create_web_context(GtkHost& host) {
  const auto& setup = host.setup;
  g_mkdir_with_parents(setup.data_dir.c_str(), 0700);
  g_mkdir_with_parents(setup.cache_dir.c_str(), 0700);
  // A non-ephemeral store: localStorage and IndexedDB survive restarts; sessionStorage starts empty.
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", setup.data_dir.c_str(), "base-cache-directory", setup.cache_dir.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);

  // The interface is served from memory: a small memory cache is enough.
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

  std::vector<const gchar*> languages;
  for (const auto& language : setup.languages) languages.push_back(language.c_str());
  languages.push_back(nullptr);
  webkit_web_context_set_preferred_languages(context, languages.data());

  // Secure (a secure context: crypto.randomUUID, clipboard, geolocation) and CORS-enabled (module
  // scripts, fetch). Not "local": local schemes may not load the page's own module scripts.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, setup.scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, setup.scheme.c_str());
  register_app_scheme_on(host, context);

  g_signal_connect(context, "download-started",
                   G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, gpointer data) {
                     handle_download(*static_cast<GtkHost*>(data), download);
                   }),
                   &host);

  if (app::startup_tracing())
    g_signal_connect(context, "initialize-web-extensions", G_CALLBACK(+[](WebKitWebContext*, gpointer) {
                       app::trace_startup("web process launching");
                     }),
                     nullptr);

  if (setup.automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    host.context = context;
    connect_automation(host);
  }
  return context;
}

}  // namespace norbela::platform::gtk
