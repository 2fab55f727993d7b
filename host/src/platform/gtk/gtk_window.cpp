// The main window: size rules, title, icon, F11, Ctrl+Q, undo and redo.
#include <gdk/gdkkeysyms.h>

#include "platform/gtk/gtk_host.hpp"

namespace norbela::platform::gtk {

namespace {

// Connected only to the main window, so it sees keys before the web view. Returning TRUE stops a
// key here. Masking with the default modifier mask drops lock states such as Caps Lock and Num
// Lock, so they do not prevent a match.
gboolean on_key_press(GtkWidget* widget, GdkEventKey* event, gpointer data) {
  auto& host = *static_cast<GtkHost*>(data);
  const auto modifiers = event->state & gtk_accelerator_get_default_mod_mask();
  if (event->keyval == GDK_KEY_F11 && modifiers == 0) {
    GdkWindow* window = gtk_widget_get_window(widget);
    // A widget with no GdkWindow yet counts as not fullscreen, so F11 then enters fullscreen.
    const bool fullscreen = window && (gdk_window_get_state(window) & GDK_WINDOW_STATE_FULLSCREEN);
    if (fullscreen) gtk_window_unfullscreen(GTK_WINDOW(widget));
    else gtk_window_fullscreen(GTK_WINDOW(widget));
    return TRUE;
  }
  // Both keyvals are checked because Caps Lock or Shift turns q into Q. The whole application
  // quits, pop-ups included.
  if ((event->keyval == GDK_KEY_q || event->keyval == GDK_KEY_Q) && modifiers == GDK_CONTROL_MASK) {
    g_application_quit(G_APPLICATION(host.app));
    return TRUE;
  }
  // The web view binds cut, copy, paste and select all itself, but not undo and redo.
  const bool undo = (event->keyval == GDK_KEY_z || event->keyval == GDK_KEY_Z) && modifiers == GDK_CONTROL_MASK;
  // Redo answers both Ctrl+Shift+Z and Ctrl+Y. Both cases of each letter are checked because
  // holding Shift normally yields the capital keyval.
  const bool redo = ((event->keyval == GDK_KEY_z || event->keyval == GDK_KEY_Z) &&
                     modifiers == (GDK_CONTROL_MASK | GDK_SHIFT_MASK)) ||
                    ((event->keyval == GDK_KEY_y || event->keyval == GDK_KEY_Y) && modifiers == GDK_CONTROL_MASK);
  // Applies only while the main view exists and holds focus. host.view is set to nullptr when the
  // window is destroyed, so this test never reaches a destroyed view.
  if ((undo || redo) && host.view && gtk_widget_has_focus(GTK_WIDGET(host.view))) {
    webkit_web_view_execute_editing_command(host.view, undo ? WEBKIT_EDITING_COMMAND_UNDO : WEBKIT_EDITING_COMMAND_REDO);
    return TRUE;
  }
  return FALSE;  // the other editing shortcuts (Ctrl+C/V/X/A) go on to the web view
}

// Decodes the PNG bytes into the window icon. Empty bytes, or bytes that fail to decode, leave the
// default icon in place.
void set_icon(GtkWindow* window, const std::string& png) {
  if (png.empty()) return;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()), png.size(), nullptr) &&
      gdk_pixbuf_loader_close(loader, nullptr)) {
    if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader)) gtk_window_set_icon(window, pixbuf);
  } else {
    // The loader is closed even after a failed write, so it is never finalized without a close
    // before the unref below.
    gdk_pixbuf_loader_close(loader, nullptr);
  }
  g_object_unref(loader);
}

}  // namespace

// Needs host.app to exist. The default size and the minimum size both come from setup; the minimum
// is applied through geometry hints.
GtkWindow* create_main_window(GtkHost& host, WebKitWebView* view) {
  const auto& setup = host.setup;
  GtkWindow* window = GTK_WINDOW(gtk_application_window_new(host.app));
  gtk_window_set_title(window, setup.title.c_str());
  gtk_window_set_default_size(window, setup.width, setup.height);
  // Zero-initialized because only the minimum-size fields are read, as selected by
  // GDK_HINT_MIN_SIZE.
  GdkGeometry geometry{};
  geometry.min_width = setup.min_width;
  geometry.min_height = setup.min_height;
  gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
  set_icon(window, setup.icon_png);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "key-press-event", G_CALLBACK(on_key_press), &host);
  // Closing the main window ends the application (and any pop-up windows with it).
  g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     auto& host = *static_cast<GtkHost*>(data);
                     // host.view and host.window are cleared before quitting, so the key handler
                     // and any other reader of these fields see nullptr rather than destroyed
                     // widgets.
                     host.view = nullptr;
                     host.window = nullptr;
                     g_application_quit(G_APPLICATION(host.app));
                   }),
                   &host);
  // Fullscreen is requested before the window is shown, so it first appears fullscreen.
  if (setup.fullscreen) gtk_window_fullscreen(window);
  gtk_widget_show_all(GTK_WIDGET(window));
  // Focus goes to the view so that keys reach the page and the undo/redo focus check passes.
  gtk_widget_grab_focus(GTK_WIDGET(view));
  return window;
}

// The window starts with the application name as its title and has no destroy handler, so closing
// it does not end the application.
GtkWindow* create_secondary_window(GtkHost& host, WebKitWebView* view, int width, int height) {
  GtkWindow* window = GTK_WINDOW(gtk_application_window_new(host.app));
  gtk_window_set_title(window, host.setup.application_name.c_str());
  gtk_window_set_default_size(window, width, height);
  set_icon(window, host.setup.icon_png);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  // The window is passed as user data to a signal on the view. Later non-empty page titles replace
  // the window title; an empty title keeps the previous one.
  g_signal_connect(view, "notify::title", G_CALLBACK(+[](WebKitWebView* v, GParamSpec*, gpointer w) {
                     const char* title = webkit_web_view_get_title(v);
                     if (title && *title) gtk_window_set_title(GTK_WINDOW(w), title);
                   }),
                   window);
  gtk_widget_show_all(GTK_WIDGET(window));
  gtk_widget_grab_focus(GTK_WIDGET(view));
  return window;
}

}  // namespace norbela::platform::gtk
