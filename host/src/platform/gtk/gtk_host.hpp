// State shared by the GTK/WebKitGTK backend files. Everything here runs on the main thread unless
// a comment says otherwise.
#pragma once

#include <webkit2/webkit2.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/platform.hpp"

namespace norbela::platform::gtk {

// Runs `task` on the main loop, after every task queued before it. Thread-safe.
void dispatch_to_main(std::function<void()> task);

class PageScripts final : public ScriptBridge {
 public:
  explicit PageScripts(WebKitWebView** view) : view_(view) {}
  void evaluate(std::string script) override;  // thread-safe

 private:
  WebKitWebView** view_;  // the main view, or nullptr once it is gone
};

struct GtkHost {
  WindowSetup setup;
  SchemeHandler* scheme = nullptr;
  MessageHandler* messages = nullptr;
  LaunchRouter router;

  GtkApplication* app = nullptr;
  WebKitWebContext* context = nullptr;
  WebKitSettings* settings = nullptr;
  WebKitUserContentManager* content = nullptr;
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  bool view_claimed_by_automation = false;
  std::unique_ptr<PageScripts> page;
  std::deque<std::chrono::steady_clock::time_point> crashes;
  int exit_code = 0;
};

// gtk_context.cpp: web context (storage, language, scheme security, automation, downloads).
WebKitWebContext* create_web_context(GtkHost& host);
// gtk_scheme.cpp: serves the app scheme from host.scheme.
void register_app_scheme_on(GtkHost& host, WebKitWebContext* context);
// gtk_bridge.cpp: user content manager with the page script and the message handlers.
WebKitUserContentManager* create_content_manager(GtkHost& host);
// gtk_web_view.cpp: settings and web views (main view, pop-up windows).
WebKitSettings* create_settings(const GtkHost& host);
WebKitWebView* create_main_view(GtkHost& host);
// gtk_window.cpp: the main window around the main view.
GtkWindow* create_main_window(GtkHost& host, WebKitWebView* view);
GtkWindow* create_secondary_window(GtkHost& host, WebKitWebView* view, int width, int height);
// gtk_downloads.cpp
void handle_download(GtkHost& host, WebKitDownload* download);
// gtk_external.cpp: hands an address to the system's default program.
void open_externally(GtkWindow* parent, const char* uri);
// gtk_automation.cpp
void connect_automation(GtkHost& host);
// workarounds.cpp: environment fixes that must be in place before GTK and WebKit start.
void apply_workarounds();

}  // namespace norbela::platform::gtk
