/*
 * Builds GTK's modal message box and save chooser from the platform's style bits and request, and
 * starts the desktop's default program for a target. Both dialogs go through one helper that
 * records the dialog in a shared slot while it runs, so code called from GTK's nested main loop
 * can find it and end it with a response. The widget is destroyed only after that loop has
 * returned and, for the chooser, after the path has been read.
 */
#include "platform/gtk/gtk_desktop_dialogs.h"

#include <memory>
#include <vector>

#include "platform/message_box.h"

namespace lumendrift::platform::gtk {
namespace {

struct Button {
  const char* label;
  std::int32_t code;
};

// An unknown type gets a lone OK, so the list is never empty and runMessageBox may take its front
// as the default. The order here is therefore also the choice of default button; the underscore
// marks the key that picks the button.
std::vector<Button> buttonsOf(std::uint32_t style) {
  switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {{"_OK", IDOK}, {"_Cancel", IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
      return {{"_Abort", IDABORT}, {"_Retry", IDRETRY}, {"_Ignore", IDIGNORE}};
    case MB_YESNOCANCEL:
      return {{"_Yes", IDYES}, {"_No", IDNO}, {"_Cancel", IDCANCEL}};
    case MB_YESNO:
      return {{"_Yes", IDYES}, {"_No", IDNO}};
    case MB_RETRYCANCEL:
      return {{"_Retry", IDRETRY}, {"_Cancel", IDCANCEL}};
    default:
      return {{"_OK", IDOK}};
  }
}

GtkMessageType messageTypeOf(std::uint32_t style) {
  switch (style & 0xF0u) {
    case MB_ICONERROR:
      return GTK_MESSAGE_ERROR;
    case MB_ICONQUESTION:
      return GTK_MESSAGE_QUESTION;
    case MB_ICONWARNING:
      return GTK_MESSAGE_WARNING;
    case MB_ICONINFORMATION:
      return GTK_MESSAGE_INFO;
    default:
      return GTK_MESSAGE_OTHER;
  }
}

// Runs the dialog modally as the running box, and destroys it.
gint runBox(GtkDialog* dialog) {
  // A box can open while another one runs, as gtk_dialog_run dispatches events. Putting the outer
  // box back keeps the slot on the innermost box still running, and null once the last has
  // returned.
  GtkDialog* outer = runningBox();
  runningBox() = dialog;
  const gint response = gtk_dialog_run(dialog);
  runningBox() = outer;
  return response;
}

struct GFreer {
  void operator()(gchar* text) const { g_free(text); }
};
using GText = std::unique_ptr<gchar, GFreer>;

}  // namespace

GtkDialog*& runningBox() {
  static GtkDialog* box = nullptr;
  return box;
}

std::int32_t runMessageBox(GtkWindow* parent, const std::string& text, const std::string& caption,
                           std::uint32_t style) {
  // The text goes in as an argument of "%s", so a percent sign in it is shown and not read as a
  // format.
  GtkWidget* box =
      gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                             messageTypeOf(style), GTK_BUTTONS_NONE, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(box), caption.c_str());
  const std::vector<Button> buttons = buttonsOf(style);
  for (const Button& button : buttons) gtk_dialog_add_button(GTK_DIALOG(box), button.label, button.code);
  // The first button is the default one, as on the platform.
  gtk_dialog_set_default_response(GTK_DIALOG(box), buttons.front().code);
  const gint response = runBox(GTK_DIALOG(box));
  gtk_widget_destroy(box);
  // GTK's own responses, such as the one for a closed window, are negative and match no button
  // code.
  for (const Button& button : buttons)
    if (response == button.code) return button.code;
  return cautiousAnswer(style);
}

std::optional<std::string> runSaveFileChooser(GtkWindow* parent, const SaveFileRequest& request) {
  GtkWidget* chooser = gtk_file_chooser_dialog_new(request.title.empty() ? "Save As" : request.title.c_str(), parent,
                                                   GTK_FILE_CHOOSER_ACTION_SAVE, "_Cancel", GTK_RESPONSE_CANCEL,
                                                   "_Save", GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);
  gtk_dialog_set_default_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
  // The dialog that asked confirms a replacement itself.
  gtk_file_chooser_set_do_overwrite_confirmation(files, FALSE);
  if (!request.typePattern.empty()) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, request.typeName.c_str());
    std::string patterns = request.typePattern;
    // Splits the pattern at semicolons: "*.bmp;*.dib" gives characters 0 to 4, then starts again
    // at 6 and runs to the end at 11. Empty parts are skipped.
    for (std::size_t start = 0; start < patterns.size();) {
      const std::size_t end = std::min(patterns.find(';', start), patterns.size());
      if (end > start) gtk_file_filter_add_pattern(filter, patterns.substr(start, end - start).c_str());
      start = end + 1;
    }
    gtk_file_chooser_add_filter(files, filter);
  }
  // A whole path names its folder too; a plain name is offered in the request's folder.
  const std::size_t slash = request.fileName.find_last_of("/\\");
  const std::string name = slash == std::string::npos ? request.fileName : request.fileName.substr(slash + 1);
  std::string folder = request.initialFolder;
  // "/home/a/x.bmp" gives the folder "/home/a" and the name "x.bmp"; a path starting with a drive
  // letter gives only its last part, and the request's folder stays.
  if (slash != std::string::npos && request.fileName.front() == '/') folder = request.fileName.substr(0, slash);
  if (!folder.empty() && folder.front() == '/' && g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR))
    gtk_file_chooser_set_current_folder(files, folder.c_str());
  gtk_file_chooser_set_current_name(files, name.c_str());
  std::optional<std::string> chosen;
  if (runBox(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
    // GTK hands over a newly allocated string, or null when the choice has no local path; null
    // leaves the answer empty.
    GText path(gtk_file_chooser_get_filename(files));
    if (path) chosen = path.get();
  }
  gtk_widget_destroy(chooser);
  return chosen;
}

bool openWithDefaultProgram(const std::string& target) {
  std::string uri = target;
  // Anything without "://" counts as a path, which must be absolute: g_filename_to_uri gives null
  // for a relative one.
  if (target.find("://") == std::string::npos) {
    GText fileUri(g_filename_to_uri(target.c_str(), nullptr, nullptr));
    if (!fileUri) return false;
    uri = fileUri.get();
  }
  GError* failure = nullptr;
  const bool opened = g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &failure) != FALSE;
  if (failure != nullptr) g_error_free(failure);
  return opened;
}

}  // namespace lumendrift::platform::gtk
