// The program's own assembly (context thread, services, command handler, setup
// hook with the monitor threads and the tray, hidden panel, embedded page) with
// probes, each writing one line on standard output:
//   "drawn"       once the page's root holds the signed-in panel (content, and
//                 no password field of the sign-in form);
//   "data"        once that panel shows the running entry (its pause button),
//                 which needs the profile's and the running entry's answers;
//   "content MS"  after each left click on the tray icon that shows the panel:
//                 the milliseconds from the program's receipt of the click to
//                 the panel's content on the screen (the window's pixels, read
//                 from the X server, no longer one flat colour);
//   "hidden"      the probe hid the panel again, a moment after its content.
// The program runs on until it is ended.
// Usage: bench_panel_probe [--sign-in EMAIL PASSWORD]
// With --sign-in the probe signs in through the page's own form first, so that
// the session is stored for the runs after it.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>

#include "context/embedded_assets.hpp"
#include "desktop/fatal.hpp"
#include "desktop/gtk/gtk_desktop_app.hpp"
#include "shell/commands.hpp"
#include "shell/run.hpp"
#include "shell/setup.hpp"

// Xlib last: it defines a macro Status, taken back at once.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>
#undef Status

namespace {

using Clock = std::chrono::steady_clock;

// Resolves with "drawn" once the signed-in panel is in the page and then
// with "data" once it shows the running entry; with `credentials` set it
// first fills in and sends the sign-in form, once.
constexpr const char* kProbe = R"js(
const root = document.getElementById("root");
const drawn = () =>
  root !== null && root.firstElementChild !== null &&
  root.querySelector("input[type=password]") === null;
const data = () =>
  drawn() && [...root.querySelectorAll("button")].some((b) => b.textContent.trim() === "Pausar");
let sent = false;
const signIn = () => {
  const form = root === null ? null : root.querySelector("form");
  if (sent || form === null) return;
  const setValue = (input, value) => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, value);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  };
  setValue(form.querySelector("input[type=email]"), credentials.email);
  setValue(form.querySelector("input[type=password]"), credentials.password);
  sent = true;
  setTimeout(() => form.requestSubmit(), 50);
};
const condition = stage === "drawn" ? drawn : data;
return new Promise((resolve) => {
  const check = () => {
    if (condition()) {
      observer.disconnect();
      resolve(stage);
    } else if (credentials.email) {
      signIn();
    }
  };
  const observer = new MutationObserver(check);
  observer.observe(document, { childList: true, subtree: true, characterData: true });
  check();
});
)js";

struct Credentials {
  std::string email;
  std::string password;
};
Credentials credentials;

void say(const std::string& line) {
  std::puts(line.c_str());
  std::fflush(stdout);
}

void run_probe(WebKitWebView* view, const char* stage);

void on_probe_done(GObject* view, GAsyncResult* result, gpointer stage) {
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (value == nullptr) {
    std::fprintf(stderr, "the probe failed: %s\n", error ? error->message : "no answer");
    if (error) g_error_free(error);
    vemra::desktop::exit_process(1);
  }
  g_object_unref(value);
  say(static_cast<const char*>(stage));
  if (std::strcmp(static_cast<const char*>(stage), "drawn") == 0) {
    run_probe(WEBKIT_WEB_VIEW(view), "data");
  }
}

void run_probe(WebKitWebView* view, const char* stage) {
  GVariantDict inner;
  g_variant_dict_init(&inner, nullptr);
  g_variant_dict_insert(&inner, "email", "s", credentials.email.c_str());
  g_variant_dict_insert(&inner, "password", "s", credentials.password.c_str());
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert_value(&arguments, "credentials", g_variant_dict_end(&inner));
  g_variant_dict_insert(&arguments, "stage", "s", stage);
  webkit_web_view_call_async_javascript_function(view, kProbe, -1, g_variant_dict_end(&arguments),
                                                 nullptr, nullptr, nullptr, on_probe_done,
                                                 const_cast<char*>(stage));
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_FINISHED) run_probe(view, "drawn");
}

// --- the first and later clicks ---------------------------------------------

GtkWidget* panel = nullptr;
std::atomic<bool> watching{false};
Clock::time_point clicked_at;
bool clicked = false;

// Whether the window's pixels, as the X server holds them, show drawn content
// rather than one flat colour (nothing painted yet).
bool shows_content(Display* display, Window window) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) == 0 ||
      attributes.map_state != IsViewable) {
    return false;
  }
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  std::map<unsigned long, long> colours;
  for (int y = 0; y < attributes.height; y += 2) {
    for (int x = 0; x < attributes.width; x += 2) ++colours[XGetPixel(image, x, y) & 0xffffff];
  }
  XDestroyImage(image);
  long total = 0, most = 0;
  for (const auto& [colour, count] : colours) {
    total += count;
    most = std::max(most, count);
  }
  return colours.size() >= 8 && total - most > total / 200;
}

// Polls the panel's pixels on a connection of its own, off the main thread,
// until they show content; then hides the panel again a moment later.
void watch_until_content(Window window, Clock::time_point since) {
  std::thread([window, since] {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return;
    const auto deadline = since + std::chrono::seconds(10);
    bool seen = false;
    while (Clock::now() < deadline && !(seen = shows_content(display, window))) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const auto elapsed = std::chrono::duration<double, std::milli>(Clock::now() - since).count();
    XCloseDisplay(display);
    char line[64];
    std::snprintf(line, sizeof line, seen ? "content %.1f" : "content-missing %.1f", elapsed);
    say(line);
    g_timeout_add(
        300,
        [](gpointer) -> gboolean {
          gtk_widget_hide(panel);
          watching = false;
          say("hidden");
          return G_SOURCE_REMOVE;
        },
        nullptr);
  }).detach();
}

gboolean on_panel_mapped(GtkWidget* widget, GdkEvent*, gpointer) {
  if (!clicked || watching) return FALSE;
  clicked = false;
  watching = true;
  watch_until_content(gdk_x11_window_get_xid(gtk_widget_get_window(widget)), clicked_at);
  return FALSE;
}

// Sees every event before GTK does: a left button's release outside the panel
// is the tray icon's click.
void note_clicks(GdkEvent* event, gpointer) {
  if (event->type == GDK_BUTTON_RELEASE && event->button.button == 1 && panel != nullptr &&
      event->button.window != gtk_widget_get_window(panel) && !gtk_widget_get_visible(panel)) {
    clicked_at = Clock::now();
    clicked = true;
  }
  gtk_main_do_event(event);
}

vemra::Status setup_with_probe(const vemra::desktop::AppHandle& app) {
  if (auto set_up = vemra::shell::setup_app(app); !set_up) return set_up;
  auto* gtk_app = dynamic_cast<vemra::desktop::gtk::GtkDesktopApp*>(app.get());
  if (gtk_app == nullptr) return vemra::Error{"not the GTK shell"};
  g_signal_connect(gtk_app->web_view("panel"), "load-changed", G_CALLBACK(on_load_changed),
                   nullptr);
  panel = GTK_WIDGET(gtk_app->gtk_window("panel"));
  g_signal_connect(panel, "map-event", G_CALLBACK(on_panel_mapped), nullptr);
  gdk_event_handler_set(note_clicks, nullptr, nullptr);
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--sign-in") == 0) {
    credentials = {argv[2], argv[3]};
  } else if (argc != 1) {
    std::fputs("usage: bench_panel_probe [--sign-in EMAIL PASSWORD]\n", stderr);
    return 2;
  }
  XInitThreads();
  vemra::shell::run_with(
      vemra::context::EMBEDDED_ASSETS,
      vemra::shell::RunParts{&vemra::context::generated_context, &vemra::shell::dispatch_command,
                             &setup_with_probe});
}
