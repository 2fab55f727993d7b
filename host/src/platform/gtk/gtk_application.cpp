// The GtkApplication: single instance, command lines of later launches, the event loop.
#include <gio/gio.h>

#include <cstdio>

#include "app/startup.hpp"
#include "platform/gtk/gtk_host.hpp"

namespace norbela::platform::gtk {

// Queues `task` to run once on the GLib main loop. The heap copy is deleted by the destroy notify
// when the idle source is removed after running.
void dispatch_to_main(std::function<void()> task) {
  using Task = std::function<void()>;
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<Task*>(data))();
        return G_SOURCE_REMOVE;
      },
      new Task(std::move(task)), [](gpointer data) { delete static_cast<Task*>(data); });
}

void PageScripts::evaluate(std::string script) {
  // view_ holds the address of the host's view field, which is dereferenced on the main thread. A
  // script queued while the view is null is dropped.
  dispatch_to_main([view = view_, script = std::move(script)] {
    if (*view) webkit_web_view_evaluate_javascript(*view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  });
}

class GtkApplicationHost final : public Application {
 public:
  GtkApplicationHost(WindowSetup setup, SchemeHandler& scheme, MessageHandler& messages, LaunchRouter router) {
    host_.setup = std::move(setup);
    host_.scheme = &scheme;
    host_.messages = &messages;
    host_.router = std::move(router);
    // PageScripts keeps the address of host_.view, which stays null until the first command line
    // creates the view.
    host_.page = std::make_unique<PageScripts>(&host_.view);
  }

  ~GtkApplicationHost() override {
    if (host_.app) g_object_unref(host_.app);
  }

  int run(int argc, char** argv) override {
    apply_workarounds();
    auto flags = G_APPLICATION_HANDLES_COMMAND_LINE;
    // Single-instance mode needs the D-Bus session bus. Without one, each launch runs as its own
    // non-unique instance.
    if (!host_.setup.single_instance || !session_bus_available())
      flags = static_cast<GApplicationFlags>(flags | G_APPLICATION_NON_UNIQUE);
    host_.app = gtk_application_new(host_.setup.application_id.c_str(), flags);
    g_set_application_name(host_.setup.application_name.c_str());
    g_signal_connect(host_.app, "command-line", G_CALLBACK(on_command_line), &host_);
    const int status = g_application_run(G_APPLICATION(host_.app), argc, argv);
    // A nonzero status from GApplication takes precedence. Otherwise the code stored by quit() is
    // returned.
    return status != 0 ? status : host_.exit_code;
  }

  void dispatch(std::function<void()> task) override { dispatch_to_main(std::move(task)); }

  void quit(int exit_code) override {
    // Runs on the main thread so exit_code is written on the same thread that run() reads it from,
    // and the loop is quit from its own thread.
    dispatch_to_main([this, exit_code] {
      host_.exit_code = exit_code;
      if (host_.app) g_application_quit(G_APPLICATION(host_.app));
    });
  }

 private:
  static bool session_bus_available() {
    GError* error = nullptr;
    // On failure, GLib fills `error`, which must then be freed.
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
      g_error_free(error);
      return false;
    }
    g_object_unref(bus);
    return true;
  }

  static std::vector<std::string> arguments_of(GApplicationCommandLine* command_line) {
    int argc = 0;
    gchar** argv = g_application_command_line_get_arguments(command_line, &argc);
    std::vector<std::string> args;
    // Index 0 is the program name and is skipped, so the router receives only the launch
    // arguments.
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    g_strfreev(argv);
    return args;
  }

  // The first launch opens the window; a later one (forwarded here by the single-instance
  // machinery) shows its deep link in the existing window and raises it.
  static int on_command_line(GApplication*, GApplicationCommandLine* command_line, gpointer data) {
    auto& host = *static_cast<GtkHost*>(data);
    // An empty URL means the launch carried no deep link.
    const auto url = host.router(arguments_of(command_line));
    // On the first launch, the context, content manager, settings and view are built in this order
    // and stored in host one by one. The load is requested before the window is created.
    if (!host.window) {
      app::trace_startup("toolkit ready");
      host.context = create_web_context(host);
      host.content = create_content_manager(host);
      host.settings = create_settings(host);
      host.view = create_main_view(host);
      app::trace_startup("web view created");
      webkit_web_view_load_uri(host.view, url.empty() ? host.setup.start_url.c_str() : url.c_str());
      app::trace_startup("load requested");
      host.window = create_main_window(host, host.view);
      app::trace_startup("window shown");
      return 0;
    }
    // A later launch without a deep link only raises the window, leaving the current page as it
    // is.
    if (!url.empty() && host.view) webkit_web_view_load_uri(host.view, url.c_str());
    gtk_window_present(host.window);
    return 0;
  }

  GtkHost host_;
};

}  // namespace norbela::platform::gtk

namespace norbela::platform {
// Factory for the GTK implementation of Application.
std::unique_ptr<Application> create_application(WindowSetup setup, SchemeHandler& scheme, MessageHandler& messages,
                                                LaunchRouter router) {
  return std::make_unique<gtk::GtkApplicationHost>(std::move(setup), scheme, messages, std::move(router));
}
}  // namespace norbela::platform
