// Downloads (an <a download="name"> of a blob, a server export) land in the user's Downloads
// folder under the suggested name, never over an existing file.
#include <glib/gstdio.h>

#include <cstdio>

#include "app/download_names.hpp"
#include "platform/gtk/gtk_host.hpp"

namespace norbela::platform::gtk {

namespace {

// Picks the first usable folder: an explicit setup.downloads_dir, then the desktop's Downloads
// special directory when it is set and non-empty, and otherwise "<home>/Downloads".
std::string downloads_folder(const GtkHost& host) {
  if (!host.setup.downloads_dir.empty()) return host.setup.downloads_dir;
  if (const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD); folder && *folder) return folder;
  return std::string(g_get_home_dir()) + "/Downloads";
}

// Handler for decide-destination. It returns TRUE on every path, which tells WebKit the decision
// was made here, including when the download is cancelled.
gboolean on_decide_destination(WebKitDownload* download, gchar* suggested_filename, gpointer data) {
  const auto& host = *static_cast<GtkHost*>(data);
  // A null suggested name is checked as an empty string. A name that fails the check cancels the
  // download; no default name is substituted.
  const auto name = app::checked_download_name(suggested_filename ? suggested_filename : "");
  if (!name) {
    std::fprintf(stderr, "norbela: téléchargement refusé : nom de fichier invalide « %s »\n",
                 suggested_filename ? suggested_filename : "");
    webkit_download_cancel(download);
    return TRUE;
  }
  const auto folder = downloads_folder(host);
  // Creates the folder with owner-only permissions when it is missing, so a first download on a
  // fresh account still has somewhere to go; the result is not checked.
  g_mkdir_with_parents(folder.c_str(), 0700);
  const auto path = app::unique_download_path(folder, *name);
  // With overwrite disallowed, WebKit will not replace a file that already exists at the chosen
  // path.
  webkit_download_set_allow_overwrite(download, FALSE);
  // WebKit expects a file URI rather than a path, so the path is converted first; the converted
  // string is freed right after set_destination.
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  webkit_download_set_destination(download, uri);
  g_free(uri);
  return TRUE;
}

}  // namespace

// Connects the per-download handlers. &host is the user data for decide-destination, so the host
// must outlive every download.
void handle_download(GtkHost& host, WebKitDownload* download) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), &host);
  g_signal_connect(download, "finished", G_CALLBACK(+[](WebKitDownload* d, gpointer) {
                     if (const char* destination = webkit_download_get_destination(d))
                       std::fprintf(stderr, "norbela: fichier enregistré : %s\n", destination);
                   }),
                   nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(+[](WebKitDownload*, GError* error, gpointer) {
                     // webkit_download_cancel, used above for a refused name, reports
                     // CANCELLED_BY_USER. A refused download is therefore logged only once, by the
                     // refusal message.
                     if (!g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER))
                       std::fprintf(stderr, "norbela: échec du téléchargement : %s\n", error->message);
                   }),
                   nullptr);
}

}  // namespace norbela::platform::gtk
