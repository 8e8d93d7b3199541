/*
 * Shows native dialogs for the page. handle sends four commands to file choosers
 * (GtkFileChooserNative) or message dialogs (GtkMessageDialog). None of them blocks the loop: a
 * heap copy of the Respond, or a PendingChoice for choosers, goes to the dialog's response signal.
 * That handler takes ownership of the copy, answers once and releases the dialog. parent_ is read
 * only when a dialog is shown, so dialogs sit over whatever window it points to then.
 */
#include "shell/gtk/plugins/dialog_plugin.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>

#include "shell/core/main_thread.h"
#include "shell/core/message_request.h"

namespace norvane::shell::gtk {
namespace {

// The dialog options the page sends: {options: {title, defaultPath,
// directory, multiple, filters: [{name, extensions}]}}. Unknown or
// ill-typed fields are left at their defaults.
struct ChooserOptions {
  std::string title;
  std::string default_path;
  bool directory = false;
  bool multiple = false;
  // Each filter pairs its display name with extensions written without the dot.
  std::vector<std::pair<std::string, std::vector<std::string>>> filters;
};

// A missing or non-string field gives the empty string, which later callers treat as absent.
std::string text_field(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Only a real JSON true counts; "true" as text, 1 or a missing key give false.
bool flag_field(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_boolean() && found->get<bool>();
}

ChooserOptions read_options(const Payload& payload) {
  ChooserOptions options;
  const auto raw = payload.member("options");
  // Parsing without exceptions turns bad JSON into a discarded value, and a missing member gives
  // null. Neither is an object, so either one leaves every default.
  const auto object = raw ? nlohmann::json::parse(*raw, nullptr, false) : nlohmann::json();
  if (!object.is_object()) return options;
  options.title = text_field(object, "title");
  options.default_path = text_field(object, "defaultPath");
  options.directory = flag_field(object, "directory");
  options.multiple = flag_field(object, "multiple");
  const auto filters = object.find("filters");
  if (filters == object.end() || !filters->is_array()) return options;
  for (const auto& filter : *filters) {
    // Entries that are not objects are skipped, and non-string extensions are dropped. A filter
    // with no extensions or no name is still added.
    if (!filter.is_object()) continue;
    std::vector<std::string> extensions;
    if (const auto list = filter.find("extensions"); list != filter.end() && list->is_array()) {
      for (const auto& extension : *list) {
        if (extension.is_string()) extensions.push_back(extension.get<std::string>());
      }
    }
    options.filters.emplace_back(text_field(filter, "name"), std::move(extensions));
  }
  return options;
}

void add_filters(GtkFileChooser* chooser, const ChooserOptions& options) {
  for (const auto& [name, extensions] : options.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, name.c_str());
    // An extension "png" becomes the pattern "*.png".
    for (const auto& extension : extensions) gtk_file_filter_add_pattern(filter, ("*." + extension).c_str());
    gtk_file_chooser_add_filter(chooser, filter);
  }
}

// When saving, "/home/u/notes.txt" opens the folder "/home/u" with the name "notes.txt", and a
// bare "notes.txt" only sets the name. For open and folder choosers, the whole path is used as the
// folder.
void apply_default_path(GtkFileChooser* chooser, GtkFileChooserAction action, const std::string& default_path) {
  if (default_path.empty()) return;
  const std::filesystem::path path(default_path);
  if (action == GTK_FILE_CHOOSER_ACTION_SAVE) {
    if (path.has_parent_path()) gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
    gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
  } else {
    gtk_file_chooser_set_current_folder(chooser, default_path.c_str());
  }
}

// A single choice answers the path, or null when the chooser has no local filename. Multiple
// choices answer an array, which may be empty.
nlohmann::json chosen_paths(GtkFileChooser* chooser, bool multiple) {
  if (!multiple) {
    gchar* name = gtk_file_chooser_get_filename(chooser);
    nlohmann::json path = name ? nlohmann::json(name) : nlohmann::json();
    g_free(name);
    return path;
  }
  nlohmann::json paths = nlohmann::json::array();
  GSList* names = gtk_file_chooser_get_filenames(chooser);
  for (GSList* item = names; item; item = item->next) paths.push_back(static_cast<const char*>(item->data));
  g_slist_free_full(names, g_free);
  return paths;
}

struct PendingChoice {
  Respond respond;
  bool multiple;
};

void on_chooser_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  assert_main_thread();
  // Owning the PendingChoice here frees it on every response.
  const std::unique_ptr<PendingChoice> pending(static_cast<PendingChoice*>(data));
  // Cancel, closing the chooser or any other response answers null.
  const auto chosen = response == GTK_RESPONSE_ACCEPT ? chosen_paths(GTK_FILE_CHOOSER(dialog), pending->multiple) : nlohmann::json();
  // With the replace handler, a filename that is not valid UTF-8 gets replacement characters
  // instead of making dump throw.
  pending->respond({true, chosen.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)});
  // The chooser came from gtk_file_chooser_native_new with no other owner, so this drops its last
  // reference.
  g_object_unref(dialog);
}

// Answers the page once the user has closed a message dialog, which then goes.
void answer_and_close(GtkDialog* dialog, gpointer data, CommandReply reply) {
  assert_main_thread();
  // This frees the Respond copy made when the dialog was shown.
  const std::unique_ptr<Respond> respond(static_cast<Respond*>(data));
  (*respond)(std::move(reply));
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

// The button is irrelevant: any way of closing answers an empty success.
void on_message_response(GtkDialog* dialog, gint, gpointer data) { answer_and_close(dialog, data, success(Nothing{})); }

// A question's buttons answer their index; Escape and closing the window,
// whose responses are negative, answer null.
void on_question_response(GtkDialog* dialog, gint response, gpointer data) {
  answer_and_close(dialog, data, response >= 0 ? success(nlohmann::ordered_json(response)) : success(Nothing{}));
}

// Only the OK button says yes; Cancel, Escape and closing the window say no.
void on_confirm_response(GtkDialog* dialog, gint response, gpointer data) {
  answer_and_close(dialog, data, success(response == GTK_RESPONSE_OK));
}

}  // namespace

// An unknown command returns false so the caller can treat it as not handled. Known commands
// answer later through respond, never through the return value.
bool DialogPlugin::handle(std::string_view command, const Payload& payload, const Respond& respond) {
  assert_main_thread();
  if (command == "open") {
    choose_file(GTK_FILE_CHOOSER_ACTION_OPEN, payload, respond);
  } else if (command == "save") {
    choose_file(GTK_FILE_CHOOSER_ACTION_SAVE, payload, respond);
  } else if (command == "message") {
    show_message(payload, respond);
  } else if (command == "confirm") {
    ask_confirmation(payload, respond);
  } else {
    return false;
  }
  return true;
}

void DialogPlugin::choose_file(GtkFileChooserAction action, const Payload& payload, const Respond& respond) {
  const auto options = read_options(payload);
  // The directory option only turns an open into a folder chooser. Save ignores it.
  if (action == GTK_FILE_CHOOSER_ACTION_OPEN && options.directory) action = GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
  // An empty title becomes null, and the null accept and cancel labels leave GTK's defaults.
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(options.title.empty() ? nullptr : options.title.c_str(), *parent_,
                                                            action, nullptr, nullptr);
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  // Several files can be chosen only when opening. A save chooser always takes one path.
  gtk_file_chooser_set_select_multiple(chooser, options.multiple && action != GTK_FILE_CHOOSER_ACTION_SAVE);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  add_filters(chooser, options);
  apply_default_path(chooser, action, options.default_path);
  // The response handler deletes this PendingChoice, which carries its own copy of respond.
  g_signal_connect(dialog, "response", G_CALLBACK(on_chooser_response), (new PendingChoice{respond, options.multiple}));
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

void DialogPlugin::show_message(const Payload& payload, const Respond& respond) {
  auto request = read_message_request(payload);
  // A bad request is answered at once, and no dialog is shown.
  if (!request) return respond(failure(request.error()));
  const auto& [message, buttons] = request.value();
  // Page buttons turn the message into a question.
  if (!buttons.empty()) return ask_question(message, buttons, respond);
  // Unlike the question and the confirm, this dialog is not modal. "%s" keeps the page's text from
  // being read as a format string.
  GtkWidget* dialog = gtk_message_dialog_new(*parent_, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_INFO, GTK_BUTTONS_OK, "%s",
                                             message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), "Norvane");
  g_signal_connect(dialog, "response", G_CALLBACK(on_message_response), new Respond(respond));
  gtk_widget_show(dialog);
}

// A modal question with the page's buttons in the page's order, each
// response id its index; Enter presses the first.
void DialogPlugin::ask_question(const std::string& message, const std::vector<std::string>& buttons, const Respond& respond) {
  GtkWidget* dialog = gtk_message_dialog_new(*parent_, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), "Norvane");
  // Each button's response id is its index, and GTK's built-in responses are negative, so the two
  // never overlap. With ["Save", "Discard"], Discard answers 1.
  for (size_t index = 0; index < buttons.size(); ++index) {
    gtk_dialog_add_button(GTK_DIALOG(dialog), buttons[index].c_str(), static_cast<gint>(index));
  }
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), 0);
  g_signal_connect(dialog, "response", G_CALLBACK(on_question_response), new Respond(respond));
  gtk_widget_show(dialog);
}

// The page's confirm: Enter accepts, as the browser's own confirm does.
void DialogPlugin::ask_confirmation(const Payload& payload, const Respond& respond) {
  ArgReader args("confirm", payload);
  const auto message = args.text("message");
  // If the message cannot be read, failure is answered before any dialog appears.
  if (args.failure()) return respond(failure(*args.failure()));
  GtkWidget* dialog = gtk_message_dialog_new(*parent_, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             GTK_MESSAGE_QUESTION, GTK_BUTTONS_OK_CANCEL, "%s", message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), "Norvane");
  // Enter answers OK.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  g_signal_connect(dialog, "response", G_CALLBACK(on_confirm_response), new Respond(respond));
  gtk_widget_show(dialog);
}

}  // namespace norvane::shell::gtk
