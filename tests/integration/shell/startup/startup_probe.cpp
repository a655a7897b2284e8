// Runs the application's real assembly with a setup hook chosen by argv[1]:
//   page            waits for the panel's page, checks it in the web view, exits 0
//   exit CODE       exits from the setup hook with CODE
//   failing-setup   the setup hook fails
//   failing-context building the context fails
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "context/embedded_assets.hpp"
#include "desktop/gtk/gtk_desktop_app.hpp"
#include "shell/run.hpp"

#include <gdk/gdkx.h>
#undef Status  // Xlib's, unused here

namespace {

using vemra::desktop::AppHandle;

// The body of an async function run in the panel's page. AES-GCM through crypto.subtle works only
// in a secure context. "olá" is 4 bytes in UTF-8, and with the 16-byte tag sealedBytes comes to
// 20. Everything is returned as one JSON string.
constexpr const char* kPageCheck = R"JS(
  const key = await crypto.subtle.generateKey({name: "AES-GCM", length: 256}, false, ["encrypt"]);
  const sealed = await crypto.subtle.encrypt({name: "AES-GCM", iv: new Uint8Array(12)}, key,
                                             new TextEncoder().encode("olá"));
  return JSON.stringify({
    secure: window.isSecureContext,
    sealedBytes: sealed.byteLength,
    title: document.title,
    lang: document.documentElement.lang,
    root: document.getElementById("root") !== null,
    body: getComputedStyle(document.body).backgroundColor,
    origin: location.origin + location.pathname,
  });
)JS";

// Returns the "Map State:" line of xwininfo, newline included. It returns an empty string when the
// command cannot start or no such line appears, as when xwininfo only prints an error.
std::string map_state(Window xid) {
  std::string command = "xwininfo -id " + std::to_string(xid) + " 2>&1";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char line[512];
    while (fgets(line, sizeof line, pipe) != nullptr) {
      std::string text(line);
      if (text.find("Map State:") != std::string::npos) out = text;
    }
    pclose(pipe);
  }
  return out;
}

// Set by watch_page() when the hook runs and read by on_check_done() after the page check.
GtkWidget* panel_window = nullptr;

// Takes ownership of the AppHandle allocated in watch_page(), ends the app with 0 and frees it.
void on_check_done(GObject* view, GAsyncResult* result, gpointer data) {
  auto* app = static_cast<AppHandle*>(data);
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (value == nullptr) {
    std::printf("PAGE-ERROR %s\n", error != nullptr ? error->message : "unknown");
  } else {
    char* text = jsc_value_to_string(value);
    std::printf("PAGE-RESULT %s\n", text);
    g_free(text);
    g_object_unref(value);
  }
  // No newline in the format string: the map_state() line keeps the one fgets read.
  std::printf("PANEL %s",
              map_state(gdk_x11_window_get_xid(gtk_widget_get_window(panel_window))).c_str());
  std::fflush(stdout);
  (*app)->exit(0);
  delete app;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  // Disconnecting after the first finished load keeps a later load from starting a second check
  // that would use the freed handle.
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_load_changed), data);
  webkit_web_view_call_async_javascript_function(view, kPageCheck, -1, nullptr, nullptr, nullptr,
                                                 nullptr, on_check_done, data);
}

vemra::Status watch_page(const AppHandle& app) {
  // A null result, meaning the app is not the GTK implementation, leads to the same error as a
  // missing web view.
  auto* gtk_app = dynamic_cast<vemra::desktop::gtk::GtkDesktopApp*>(app.get());
  WebKitWebView* view = gtk_app != nullptr ? gtk_app->web_view("panel") : nullptr;
  if (view == nullptr) return vemra::Error{"no panel web view"};
  panel_window = GTK_WIDGET(gtk_app->gtk_window("panel"));
  // The heap copy keeps the app alive until on_check_done() deletes it.
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), new AppHandle(app));
  // If the check never finishes within 30 seconds, the probe prints PAGE-TIMEOUT and exits with 2,
  // so a harness can tell a hang from a failed check.
  g_timeout_add_seconds(
      30,
      [](gpointer) -> gboolean {
        std::puts("PAGE-TIMEOUT");
        std::exit(2);
      },
      nullptr);
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  // With no argument the mode is empty and falls through to the usage message and exit code 64.
  const std::string mode = argc > 1 ? argv[1] : "";
  vemra::shell::RunParts parts{&vemra::context::generated_context, {}, {}};
  // The command handler answers false for every call.
  parts.command_handler = [](vemra::desktop::CommandCall&) { return false; };
  if (mode == "page") {
    parts.setup_hook = watch_page;
  } else if (mode == "exit" && argc > 2) {
    // atoi gives 0 for text that is not a number, so "exit abc" exits with 0.
    const int code = std::atoi(argv[2]);
    parts.setup_hook = [code](const AppHandle& app) {
      app->exit(code);
      return vemra::Status{};
    };
  } else if (mode == "failing-setup") {
    parts.setup_hook = [](const AppHandle&) {
      return vemra::Status{vemra::Error{"no tray today"}};
    };
  } else if (mode == "failing-context") {
    // Replaces the context builder with one that throws, so start-up fails before any setup hook
    // can run.
    parts.make_context = [](const vemra::context::EmbeddedAssets&) -> vemra::context::AppContext {
      throw std::runtime_error("the context could not be built");
    };
    parts.setup_hook = [](const AppHandle&) { return vemra::Status{}; };
  } else {
    std::fprintf(stderr, "usage: startup_probe page|exit CODE|failing-setup|failing-context\n");
    return 64;
  }
  vemra::shell::run_with(vemra::context::EMBEDDED_ASSETS, std::move(parts));
}
