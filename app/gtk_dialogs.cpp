/*
 * Shows one modal file chooser per request and returns the chosen path. Both public methods go
 * through run, which starts GTK if needed, sets up the chooser, waits for the answer and then
 * tears the dialog down. An empty result can mean a cancelled dialog, a missing display or a
 * choice without a local file name.
 */
#include "app/gtk_dialogs.h"

#include <gtk/gtk.h>

#include <cctype>
#include <cstdio>

namespace caelumix {

GtkFileFilter* extension_filter(const std::string& name, const std::string& extension) {
  // GTK 3's patterns are case-sensitive globs: each letter becomes a class of both cases.
  std::string pattern = "*.";
  // For "cmxp" the finished pattern is "*.[cC][mM][xX][pP]"; digits and other characters are
  // copied as they are.
  for (char c : extension) {
    // std::isalpha is undefined for negative values, which a plain char can hold.
    const auto u = static_cast<unsigned char>(c);
    if (std::isalpha(u)) {
      pattern += '[';
      pattern += static_cast<char>(std::tolower(u));
      pattern += static_cast<char>(std::toupper(u));
      pattern += ']';
    } else {
      pattern += c;
    }
  }
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, name.c_str());
  gtk_file_filter_add_pattern(filter, pattern.c_str());
  return filter;
}

bool GtkDialogs::toolkit_ready() {
  if (toolkit_ == Toolkit::untried) {
    // gtk_init_check returns false where gtk_init would end the program. The result is kept, so a
    // failed start is neither retried nor reported again by this object.
    toolkit_ = gtk_init_check(nullptr, nullptr) ? Toolkit::ready : Toolkit::unavailable;
    if (toolkit_ == Toolkit::unavailable) {
      std::fprintf(stderr, "The file dialogs could not be shown: GTK found no display.\n");
    }
  }
  return toolkit_ == Toolkit::ready;
}

std::optional<std::filesystem::path> GtkDialogs::choose_open_path(const DialogRequest& request) {
  return run(request, false);
}

std::optional<std::filesystem::path> GtkDialogs::choose_save_path(const DialogRequest& request) {
  return run(request, true);
}

std::optional<std::filesystem::path> GtkDialogs::run(const DialogRequest& request, bool save) {
  if (!toolkit_ready()) return std::nullopt;
  GtkFileChooserNative* native = gtk_file_chooser_native_new(
      request.title.c_str(), nullptr,
      save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
      save ? "_Save" : "_Open", "_Cancel");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
  gtk_file_chooser_set_select_multiple(chooser, FALSE);
  // The chooser takes over the filter's floating reference, so the filter is not released here.
  gtk_file_chooser_add_filter(chooser, extension_filter(request.filter_name, request.extension));
  if (!request.start_folder.empty()) {
    gtk_file_chooser_set_current_folder(chooser, request.start_folder.c_str());
  }
  if (save) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_current_name(chooser, request.suggested_name.c_str());
  }

  std::optional<std::filesystem::path> chosen;
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(native)) == GTK_RESPONSE_ACCEPT) {
    // GTK returns an allocated string, or null when the choice has no local path; the path copies
    // it before g_free.
    if (char* filename = gtk_file_chooser_get_filename(chooser)) {
      chosen = std::filesystem::path(filename);
      g_free(filename);
    }
  }
  // Destroying a native dialog does not drop the caller's reference, so the unref is needed as
  // well.
  gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(native));
  g_object_unref(native);
  // The dialog's window goes only when GTK handles its unmapping.
  while (gtk_events_pending()) gtk_main_iteration();
  return chosen;
}

}  // namespace caelumix
