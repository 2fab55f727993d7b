// Web views: settings, the navigation rule (the window stays on the app origin), pop-up windows for
// documents the page builds (blob: PDFs), permissions, and recovery from a crashed web process.
#include <cstdio>

#include "app/navigation_policy.hpp"
#include "app/startup.hpp"
#include "platform/gtk/gtk_host.hpp"

namespace norbela::platform::gtk {

namespace {

using app::NavigationTarget;

// gtk_widget_get_toplevel returns the widget itself when the view is not inside a window yet. The
// GTK_IS_WINDOW check turns that case into nullptr.
GtkWindow* toplevel_of(WebKitWebView* view) {
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  return GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
}

const char* action_uri(WebKitNavigationAction* action) {
  return webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
}

// Only navigation and new-window actions are judged here. FALSE leaves the decision to WebKit's
// default (load it), and TRUE means this handler has already ignored it. A null URI is classified
// as the empty string.
gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;  // responses: WebKit's default (show, or download what it cannot show)
  auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = action_uri(action);
  // App and AppDocument addresses stay in the view. External ones go to the system's default
  // program, and Refused ones are dropped with a log line.
  switch (app::classify_navigation(uri ? uri : "")) {
    case NavigationTarget::App:
    case NavigationTarget::AppDocument:
      return FALSE;
    case NavigationTarget::External:
      open_externally(toplevel_of(view), uri);
      webkit_policy_decision_ignore(decision);
      return TRUE;
    case NavigationTarget::Refused:
      std::fprintf(stderr, "norbela: navigation refusée vers %s\n", uri ? uri : "(vide)");
      webkit_policy_decision_ignore(decision);
      return TRUE;
  }
  // Only reached if classify_navigation yields a value outside the four cases; WebKit's default
  // then applies.
  return FALSE;
}

// Geolocation and clipboard requests are granted without asking the user; returning TRUE marks the
// request as handled.
gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  // The position service (presence check-in) and clipboard reads the page asks for.
  if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request) || WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) {
    webkit_permission_request_allow(request);
    return TRUE;
  }
  return FALSE;  // everything else: WebKit's default, which denies
}

// A termination requested through the API is ignored. Any other cause reloads the view,
// rate-limited through host.crashes, a queue of recent crash times shared by every view wired by
// connect_common.
void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto& host = *static_cast<GtkHost*>(data);
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  std::fprintf(stderr, "norbela: le processus web s'est arrêté (%s), rechargement de la page\n",
               reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "mémoire" : "plantage");
  // Reload, but do not loop forever on a page that crashes at once: at most 5 reloads a minute.
  const auto now = std::chrono::steady_clock::now();
  while (!host.crashes.empty() && now - host.crashes.front() > std::chrono::minutes(1)) host.crashes.pop_front();
  // Entries older than a minute were popped above, so five entries means five crashes within the
  // last minute. A sixth is neither reloaded nor recorded. Example: crashes at 0, 10, 20, 30 and
  // 40 s mean a crash at 50 s returns here, while a crash at 61 s drops the 0 s entry and reloads.
  if (host.crashes.size() >= 5) return;
  host.crashes.push_back(now);
  const char* uri = webkit_web_view_get_uri(view);
  // The page is reloaded only when its current address classifies as App; with no URI, or any
  // other target, the start URL is loaded instead.
  if (uri && app::classify_navigation(uri) == NavigationTarget::App) webkit_web_view_reload(view);
  else webkit_web_view_load_uri(view, host.setup.start_url.c_str());
}

// Forward declaration: on_create and connect_common refer to each other, since each pop-up gets
// the same handlers, including create for its own pop-ups.
void connect_common(GtkHost& host, WebKitWebView* view);

// Builds the view for window.open and similar requests; returning nullptr tells WebKit no view was
// made. Unlike on_decide_policy, a Refused address is dropped here without a log line.
GtkWidget* on_create(WebKitWebView* parent, WebKitNavigationAction* action, gpointer data) {
  auto& host = *static_cast<GtkHost*>(data);
  const char* uri = action_uri(action);
  switch (app::classify_navigation(uri ? uri : "")) {
    case NavigationTarget::App:
    case NavigationTarget::AppDocument:
      break;
    case NavigationTarget::External:
      open_externally(toplevel_of(parent), uri);
      return nullptr;
    case NavigationTarget::Refused:
      return nullptr;
  }
  // A related view shares the web process and storage; it gets no bridge of its own.
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // The pop-up gets its own empty content manager, so the main view's user script and message
  // handlers are absent from it. related-view shares the parent's web process and storage, and the
  // automation flag is copied from the parent.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", parent, "settings", host.settings,
                                            "user-content-manager", content, "is-controlled-by-automation",
                                            webkit_web_view_is_controlled_by_automation(parent), nullptr));
  // The view holds its own reference to the content manager, so the local one is released.
  g_object_unref(content);
  connect_common(host, view);
  // The window is built only once WebKit reports the pop-up ready to show, at a fixed default size
  // of 1024x768.
  g_signal_connect(view, "ready-to-show", G_CALLBACK(+[](WebKitWebView* popup, gpointer data) {
                     create_secondary_window(*static_cast<GtkHost*>(data), popup, 1024, 768);
                   }),
                   &host);
  return GTK_WIDGET(view);
}

// Handlers shared by the main view and every pop-up. Each receives &host, so the host must outlive
// all views.
void connect_common(GtkHost& host, WebKitWebView* view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &host);
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), &host);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &host);
  g_signal_connect(view, "create", G_CALLBACK(on_create), &host);
  g_signal_connect(view, "close", G_CALLBACK(+[](WebKitWebView* closing, gpointer) {
                     // window.close() in a page destroys that view's window. For the main window
                     // this triggers its destroy handler, which quits the application.
                     if (GtkWindow* window = toplevel_of(closing)) gtk_widget_destroy(GTK_WIDGET(window));
                   }),
                   nullptr);
}

}  // namespace

// One settings object serves the main view and, through host.settings in on_create, every pop-up.
WebKitSettings* create_settings(const GtkHost& host) {
  WebKitSettings* settings = webkit_settings_new();
  g_object_set(settings, "javascript-can-access-clipboard", TRUE,
               // Receipts are opened after an await (no user gesture left): allow window.open then.
               "javascript-can-open-windows-automatically", TRUE, "enable-html5-local-storage", TRUE,
               "enable-html5-database", TRUE, "enable-back-forward-navigation-gestures", FALSE, nullptr);
  // Appends the application name and version to WebKit's default user agent.
  webkit_settings_set_user_agent_with_application_details(settings, host.setup.application_name.c_str(),
                                                          host.setup.version.c_str());
  // The built-in PDF viewer shows blob: PDFs (receipts, exports) in a window of the host.
  WebKitFeatureList* features = webkit_settings_get_all_features();
  // Scans every feature by identifier. If none is named PDFJSViewer, nothing is enabled and no
  // error is raised.
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    if (g_strcmp0(webkit_feature_get_identifier(feature), "PDFJSViewer") == 0)
      webkit_settings_set_feature_enabled(settings, feature, TRUE);
  }
  // The feature list belongs to the caller and is released once the scan is done.
  webkit_feature_list_unref(features);
  return settings;
}

// Uses the host's shared context, settings and content manager, so host.context, host.settings and
// host.content must already exist. The automation flag comes from setup.
WebKitWebView* create_main_view(GtkHost& host) {
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", host.context, "settings",
                                            host.settings, "user-content-manager", host.content,
                                            "is-controlled-by-automation", host.setup.automation ? TRUE : FALSE, nullptr));
  connect_common(host, view);
  // The load-changed tracer is connected only when startup tracing is on; it records the commit
  // and finish events.
  if (app::startup_tracing())
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer) {
                       if (event == WEBKIT_LOAD_COMMITTED) app::trace_startup("load committed");
                       if (event == WEBKIT_LOAD_FINISHED) app::trace_startup("load finished");
                     }),
                     nullptr);
  return view;
}

}  // namespace norbela::platform::gtk
