#include "dialogs/desktop_dialogs.h"

#include <gtk/gtk.h>

#include <string_view>

#include "dialogs/file_dialog_setup.h"
#include "dialogs/file_patterns.h"
#include "text/native_text.h"

namespace ostrafel {
namespace {

// GTK shows UTF-8 only; a byte of a file name that is not UTF-8 shows as
// U+FFFD.
std::string displayText(std::u16string_view text) {
  const std::string bytes = toNative(text);
  gchar* valid = g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size()));
  std::string out(valid);
  g_free(valid);
  return out;
}

// Room in a title bar for its buttons and margins, in pixels.
constexpr int kTitleBarButtonsWidth = 160;

// Handles what is pending, so that a closed dialog is gone from the screen
// before the next one opens.
void settle() {
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  gdk_display_flush(gdk_display_get_default());
}

// The folder the chooser opens in: the initial folder when it is an existing
// folder given in full ("C:" names a Windows drive, never a folder beside the
// current one).
bool isUsableFolder(const std::string& folder) {
  return !folder.empty() && g_path_is_absolute(folder.c_str()) &&
         g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR);
}

// Adds the filters of `filter` ("description|pattern|..." pairs) to the
// chooser and selects the one at `filterPosition`; the first is selected
// unless another is.
void addFilters(GtkFileChooser* chooser, const std::u16string& filter, int filterPosition) {
  const std::vector<FilterPair> pairs = filterPairs(filter);
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    GtkFileFilter* fileFilter = gtk_file_filter_new();
    gtk_file_filter_set_name(fileFilter, displayText(pairs[i].description).c_str());
    for (const std::u16string& pattern : caseBlindPatterns(pairs[i].pattern)) {
      gtk_file_filter_add_pattern(fileFilter, displayText(pattern).c_str());
    }
    gtk_file_chooser_add_filter(chooser, fileFilter);  // the chooser owns it now
    if (filterPosition >= 0 && i == static_cast<std::size_t>(filterPosition)) {
      gtk_file_chooser_set_filter(chooser, fileFilter);
    }
  }
}

// Without a usable initial folder the chooser opens in the current folder,
// as Windows does for a missing one and for "C:", the current folder of
// drive C. (GTK's own first view, the recent files, loses the first keys
// typed into it and reports internal errors on the terminal.) An open
// dialog shows the initial name only as a selected existing file.
void setInitialFile(GtkFileChooser* chooser, const std::u16string& defaultFile) {
  const InitialFile initial = initialFile(defaultFile);
  std::string folder = toNative(initial.folder);
  if (!isUsableFolder(folder)) {
    gchar* current = g_get_current_dir();
    folder = current;
    g_free(current);
  }
  const std::string file =
      initial.name.empty() ? std::string() : folder + "/" + toNative(initial.name);
  if (!file.empty() && g_file_test(file.c_str(), G_FILE_TEST_IS_REGULAR)) {
    gtk_file_chooser_set_filename(chooser, file.c_str());
  } else {
    gtk_file_chooser_set_current_folder(chooser, folder.c_str());
  }
}

// True when a D-Bus session bus can be reached: its address is set, or the
// desktop's usual socket is there.
bool hasSessionBus() {
  if (g_getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr) return true;
  const gchar* runtime = g_getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr) return false;
  gchar* socket = g_build_filename(runtime, "bus", nullptr);
  const bool there = g_file_test(socket, G_FILE_TEST_EXISTS);
  g_free(socket);
  return there;
}

}  // namespace

void DesktopDialogs::initDialogs() {
  // Without a session bus (over SSH with X forwarding) the desktop's
  // settings store cannot be reached and GTK's file chooser would print a
  // warning for every setting it stores; it keeps them in memory instead.
  if (g_getenv("GSETTINGS_BACKEND") == nullptr && !hasSessionBus()) {
    g_setenv("GSETTINGS_BACKEND", "memory", TRUE);
  }
  onDesktop_ = gtk_init_check(nullptr, nullptr);
  if (!onDesktop_) fallback_->initDialogs();
}

std::u16string DesktopDialogs::chooseInputFile(const std::u16string& title,
                                               const std::u16string& defaultFile,
                                               const std::u16string& filter, int filterPosition) {
  if (!onDesktop_) return fallback_->chooseInputFile(title, defaultFile, filter, filterPosition);

  // Without the desktop's portal this is GTK's own file chooser dialog.
  GtkFileChooserNative* native = gtk_file_chooser_native_new(
      displayText(title).c_str(), nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
  gtk_file_chooser_set_select_multiple(chooser, FALSE);
  gtk_file_chooser_set_local_only(chooser, TRUE);

  addFilters(chooser, filter, filterPosition);
  setInitialFile(chooser, defaultFile);

  std::u16string path;
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(native)) == GTK_RESPONSE_ACCEPT) {
    // The name as the file system holds it, which need not be UTF-8.
    if (gchar* name = gtk_file_chooser_get_filename(chooser)) {
      path = fromNative(name);
      g_free(name);
    }
  }
  gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(native));
  g_object_unref(native);
  settle();
  // A path that would not fit the name buffer counts as a failure, as on
  // Windows.
  if (path.size() >= kFileNameBufferSize) path.clear();
  return path;
}

void DesktopDialogs::showMessage(const std::u16string& title, const std::u16string& text) {
  if (!onDesktop_) return fallback_->showMessage(title, text);

  std::u16string lines = text;
  for (char16_t& c : lines) {
    if (c == u'\r') c = u'\n';
  }
  GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER,
                                          GTK_BUTTONS_OK, "%s", displayText(lines).c_str());
  const std::string titleText = displayText(title);
  gtk_window_set_title(GTK_WINDOW(box), titleText.c_str());
  // Wide enough for the title bar to show the whole title beside its
  // buttons; a short text would otherwise cut it.
  PangoLayout* layout = gtk_widget_create_pango_layout(box, titleText.c_str());
  int titleWidth = 0;
  pango_layout_get_pixel_size(layout, &titleWidth, nullptr);
  g_object_unref(layout);
  gtk_widget_set_size_request(box, titleWidth + kTitleBarButtonsWidth, -1);
  // The lines stand at the left, as in a list, not centred in the wider box.
  GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(box));
  gtk_widget_set_hexpand(area, TRUE);
  gtk_widget_set_halign(area, GTK_ALIGN_FILL);
  GList* labels = gtk_container_get_children(GTK_CONTAINER(area));
  for (GList* l = labels; l; l = l->next) gtk_widget_set_halign(GTK_WIDGET(l->data), GTK_ALIGN_START);
  g_list_free(labels);
  gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
  settle();
}

}  // namespace ostrafel
