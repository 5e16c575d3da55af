/*
 * Lets the user choose where each download of a web context is saved. A handler on the context
 * sees a download start and connects two more to it: one runs a save dialog and then sets the
 * destination or cancels, the other logs failures. No state is kept between them.
 */
#include "shell/gtk/save_downloads.h"

#include <gtk/gtk.h>

#include "util/log.h"

namespace velkora::gtk {
namespace {

GtkWindow* window_of(WebKitDownload* download) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  if (!view) return nullptr;
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  return GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
}

gboolean on_decide_destination(WebKitDownload* download, const gchar* suggested_name, gpointer) {
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
      nullptr, window_of(download), GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  GtkFileChooser* as_chooser = GTK_FILE_CHOOSER(chooser);
  gtk_file_chooser_set_do_overwrite_confirmation(as_chooser, TRUE);
  gtk_file_chooser_set_current_name(as_chooser, suggested_name ? suggested_name : "download");
  const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
  // The documents folder may be unset, or configured but missing; home stands in for both.
  if (!documents || !g_file_test(documents, G_FILE_TEST_IS_DIR)) documents = g_get_home_dir();
  gtk_file_chooser_set_current_folder(as_chooser, documents);
  // Runs a nested main loop, so other UI events are still handled while the dialog is open.
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
    gchar* uri = gtk_file_chooser_get_uri(as_chooser);
    webkit_download_set_allow_overwrite(download, TRUE);  // the dialog has asked already
    webkit_download_set_destination(download, uri);
    g_free(uri);
  } else {
    // This ends in on_failed() with the cancelled-by-user error, which is kept out of the log.
    webkit_download_cancel(download);
  }
  g_object_unref(chooser);
  // TRUE stops later handlers, WebKit's default included, from choosing a destination.
  return TRUE;
}

void on_failed(WebKitDownload*, GError* error, gpointer) {
  if (!g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER))
    log_line(std::string("保存文件失败: ") + error->message);
}

void on_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), nullptr);
}

}  // namespace

void save_downloads_by_asking(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(on_started), nullptr);
}

}  // namespace velkora::gtk
