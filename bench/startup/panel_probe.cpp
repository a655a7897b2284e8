// The program's own assembly (context thread, services, command handler, setup
// hook with the monitor threads and the tray, hidden panel, embedded page) with
// a probe in the panel's page: it writes "drawn" on standard output once the
// page's root holds the signed-in panel (content, and no password field of the
// sign-in form), and the program runs on until it is ended.
// Usage: bench_panel_probe [--sign-in EMAIL PASSWORD]
// With --sign-in the probe signs in through the page's own form first, so that
// the session is stored for the runs after it.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "context/embedded_assets.hpp"
#include "desktop/fatal.hpp"
#include "desktop/gtk/gtk_desktop_app.hpp"
#include "lib/commands.hpp"
#include "lib/run.hpp"
#include "lib/setup.hpp"

namespace {

// Resolves once the signed-in panel is in the page; with `credentials` set it
// first fills in and sends the sign-in form, once.
constexpr const char* kProbe = R"js(
const root = document.getElementById("root");
const drawn = () =>
  root !== null && root.firstElementChild !== null &&
  root.querySelector("input[type=password]") === null;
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
return new Promise((resolve) => {
  const check = () => {
    if (drawn()) {
      observer.disconnect();
      resolve(true);
    } else if (credentials.email) {
      signIn();
    }
  };
  const observer = new MutationObserver(check);
  observer.observe(document, { childList: true, subtree: true });
  check();
});
)js";

struct Credentials {
  std::string email;
  std::string password;
};
Credentials credentials;

void on_probe_done(GObject* view, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (value == nullptr) {
    std::fprintf(stderr, "the probe failed: %s\n", error ? error->message : "no answer");
    if (error) g_error_free(error);
    vemra::desktop::exit_process(1);
  }
  g_object_unref(value);
  std::puts("drawn");
  std::fflush(stdout);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  GVariantDict inner;
  g_variant_dict_init(&inner, nullptr);
  g_variant_dict_insert(&inner, "email", "s", credentials.email.c_str());
  g_variant_dict_insert(&inner, "password", "s", credentials.password.c_str());
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert_value(&arguments, "credentials", g_variant_dict_end(&inner));
  webkit_web_view_call_async_javascript_function(view, kProbe, -1, g_variant_dict_end(&arguments),
                                                 nullptr, nullptr, nullptr, on_probe_done, nullptr);
}

vemra::Status setup_with_probe(const vemra::desktop::AppHandle& app) {
  if (auto set_up = vemra::shell::setup_app(app); !set_up) return set_up;
  auto* gtk_app = dynamic_cast<vemra::desktop::gtk::GtkDesktopApp*>(app.get());
  if (gtk_app == nullptr) return vemra::Error{"not the GTK shell"};
  g_signal_connect(gtk_app->web_view("panel"), "load-changed", G_CALLBACK(on_load_changed),
                   nullptr);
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
  vemra::shell::run_with(
      vemra::context::EMBEDDED_ASSETS,
      vemra::shell::RunParts{&vemra::context::generated_context, &vemra::shell::dispatch_command,
                             &setup_with_probe});
}
