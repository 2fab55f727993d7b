// WebDriver (WebKitWebDriver) drives the host when it runs with --automation: the main view is
// created automation-controlled and handed to the first session; later requests get new windows.
#include <cstdio>

#include "platform/gtk/gtk_host.hpp"

namespace norbela::platform::gtk {

namespace {

// The first session gets the main view, which was created automation-controlled. Each later
// request gets a new view tied to it through related-view and sharing its settings, shown in a
// 1024x768 window. Without a main view, nothing is returned.
WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
  auto& host = *static_cast<GtkHost*>(data);
  if (host.view && !host.view_claimed_by_automation) {
    host.view_claimed_by_automation = true;
    return host.view;
  }
  if (!host.view) return nullptr;
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", host.view, "settings", host.settings,
                                            "is-controlled-by-automation", TRUE, nullptr));
  // When the page asks to close, for example through WebDriver's window close, the whole top-level
  // window that holds it is destroyed.
  g_signal_connect(view, "close", G_CALLBACK(+[](WebKitWebView* closing, gpointer) {
                     GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(closing));
                     if (GTK_IS_WINDOW(top)) gtk_widget_destroy(top);
                   }),
                   nullptr);
  create_secondary_window(host, view, 1024, 768);
  return view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto& host = *static_cast<GtkHost*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, host.setup.application_name.c_str());
  unsigned major = 0, minor = 0, micro = 0;
  // Missing version components stay 0, so "2.5" gives 2.5.0.
  std::sscanf(host.setup.version.c_str(), "%u.%u.%u", &major, &minor, &micro);
  webkit_application_info_set_version(info, major, minor, micro);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), &host);
}

}  // namespace

// host.context must already be set; create_web_context assigns it just before calling this.
void connect_automation(GtkHost& host) {
  g_signal_connect(host.context, "automation-started", G_CALLBACK(on_automation_started), &host);
}

}  // namespace norbela::platform::gtk
