// Addresses outside the application go to the system's default program, never into the window.
#include <cstdio>

#include "platform/gtk/gtk_host.hpp"

namespace norbela::platform::gtk {

void open_externally(GtkWindow* parent, const char* uri) {
  GError* error = nullptr;
  if (!gtk_show_uri_on_window(parent, uri, GDK_CURRENT_TIME, &error)) {
    std::fprintf(stderr, "norbela: impossible d'ouvrir %s : %s\n", uri, error ? error->message : "erreur inconnue");
    g_clear_error(&error);
  }
}

}  // namespace norbela::platform::gtk
