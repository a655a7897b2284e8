#include "integration/desktop/bridge/harness.hpp"

#include <brotli/encode.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <httplib.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "context/app_context.hpp"
#include "desktop/asset_urls.hpp"
#include "desktop/services/services.hpp"
#include "frontend/bridge_names.hpp"
#include "shell/run.hpp"
#include "support/eventually.hpp"
#include "support/files.hpp"
#include "support/linux/child_process.hpp"
#include "support/linux/private_bus.hpp"

namespace bridge_test {
namespace {

namespace fs = std::filesystem;

TestEnvironment g_environment;
std::unique_ptr<vemra::testing::TempFolder> g_root;
vemra::testing::PrivateBus g_bus;
std::vector<pid_t> g_processes;

constexpr const char* kTestPage = R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>bridge test</title></head>
<body style="margin:0;background:#202020">
<header id="drag" data-shell-drag-region="true"
        style="height:120px;padding:30px;background:#404040;box-sizing:border-box">
  <span id="child" style="display:inline-block;width:80px;height:40px;background:#c03030">logo</span>
</header>
<a id="external" href="https://example.test/help?x=1" target="_blank">help</a>
</body></html>
)HTML";

std::vector<std::uint8_t> brotli(const std::string& text) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()));
  std::size_t size = out.size();
  BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT,
                        text.size(), reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                        out.data());
  out.resize(size);
  return out;
}

const vemra::context::EmbeddedAssets& test_assets() {
  static const std::vector<std::uint8_t> page = brotli(kTestPage);
  static const vemra::context::EmbeddedAsset entries[] = {{"/index.html", page}};
  static const vemra::context::EmbeddedAssets assets{entries, ""};
  return assets;
}

void write_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// A private session bus with dunst as its notification server and
// dbus-monitor recording the Notify calls; their output in the test's folder.
void start_private_bus() {
  try {
    g_bus.start();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    std::exit(1);
  }
  setenv("DBUS_SESSION_BUS_ADDRESS", g_bus.address.c_str(), 1);
  vemra::testing::SpawnOptions monitor;
  monitor.stdout_path = g_environment.notify_calls.string();
  monitor.stderr_path = (g_environment.root / "dbus-monitor.log").string();
  g_processes.push_back(vemra::testing::spawn_process(
      {"dbus-monitor", "--address", g_bus.address,
       "type='method_call',interface='org.freedesktop.Notifications',member='Notify'"},
      monitor));
  vemra::testing::SpawnOptions dunst;
  dunst.stdout_path = dunst.stderr_path = (g_environment.root / "dunst.log").string();
  g_processes.push_back(vemra::testing::spawn_process({"dunst"}, dunst));

  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  bool owned = false;
  for (int i = 0; i < 200 && !owned && bus != nullptr; ++i) {
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", "org.freedesktop.Notifications"),
        G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (reply != nullptr) {
      gboolean has = FALSE;
      g_variant_get(reply, "(b)", &has);
      g_variant_unref(reply);
      owned = has;
    }
    if (!owned) g_usleep(50000);
  }
  if (!owned) std::fprintf(stderr, "warning: no notification server on the private bus\n");
  g_usleep(300000);  // dbus-monitor attaches
}

}  // namespace

const TestEnvironment& environment() {
  return g_environment;
}

std::vector<Json>& recorded_calls() {
  static std::vector<Json> calls;
  return calls;
}

std::vector<std::shared_ptr<vemra::desktop::CommandCall>>& held_calls() {
  static std::vector<std::shared_ptr<vemra::desktop::CommandCall>> calls;
  return calls;
}

std::string foreign_origin() {
  static httplib::Server* server = nullptr;
  static int port = 0;
  if (server == nullptr) {
    server = new httplib::Server();
    server->Get(".*", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("<!doctype html><p id=foreign>foreign page</p>", "text/html");
    });
    port = server->bind_to_any_port("127.0.0.1");
    std::thread([] { server->listen_after_bind(); }).detach();
  }
  return "http://127.0.0.1:" + std::to_string(port);
}

void prepare_environment() {
  g_root = std::make_unique<vemra::testing::TempFolder>("vt-bridge");
  g_environment.root = g_root->path();
  g_environment.data_home = g_environment.root / "data";
  g_environment.config_home = g_environment.root / "config";
  g_environment.opened_urls = g_environment.root / "opened-urls.txt";
  g_environment.notify_calls = g_environment.root / "notify-calls.txt";
  setenv("XDG_DATA_HOME", g_environment.data_home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", g_environment.config_home.c_str(), 1);

  // The default handler of web addresses: a script that records what it is given.
  fs::path recorder = g_environment.root / "record-url.sh";
  write_file(recorder,
             "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + g_environment.opened_urls.string() + "'\n");
  fs::permissions(recorder, fs::perms::owner_all);
  write_file(g_environment.data_home / "applications" / "vemra-test-recorder.desktop",
             "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + recorder.string() +
                 " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/"
                 "mailto;\nNoDisplay=true\n");
  write_file(g_environment.config_home / "mimeapps.list",
             "[Default Applications]\nx-scheme-handler/http=vemra-test-recorder.desktop\n"
             "x-scheme-handler/https=vemra-test-recorder.desktop\n"
             "x-scheme-handler/mailto=vemra-test-recorder.desktop\n");
  start_private_bus();
}

// Each helper is ended and waited for here: the process ends right after,
// and nothing it started may outlive it holding the test runner's output.
bool stop_environment() {
  std::vector<pid_t> helpers = g_processes;
  helpers.push_back(g_bus.pid);
  for (pid_t process : g_processes) vemra::testing::stop_process(process);
  g_processes.clear();
  g_bus.stop();
  g_root.reset();
  bool ended = true;
  for (pid_t process : helpers) {
    if (kill(process, 0) == 0 || errno != ESRCH) {
      std::fprintf(stderr, "the test's helper process %d still runs after its stop\n", process);
      ended = false;
    }
  }
  return ended;
}

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  return vemra::testing::eventually(
      [&] {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        return done();
      },
      timeout, std::chrono::milliseconds(1));
}

void pump(std::chrono::milliseconds duration) {
  auto end = std::chrono::steady_clock::now() + duration;
  wait_until([&] { return std::chrono::steady_clock::now() > end; }, duration * 2);
}

Shell& Shell::get() {
  static Shell* shell = new Shell();
  return *shell;
}

Shell::Shell() {
  using namespace vemra;
  desktop::ApplicationBuilder builder;
  shell::enable_shell_services(builder);
  builder.set_command_handler([](desktop::CommandCall& call) {
    if (call.command() == "test_echo") {
      call.resolve(call.args());
    } else if (call.command() == "test_record") {
      recorded_calls().push_back(call.args());
      call.resolve(nullptr);
    } else if (call.command() == "test_later") {
      held_calls().push_back(call.detach());
    } else {
      return false;
    }
    return true;
  });
  builder.set_setup_hook([](const desktop::AppHandle&) { return Status{}; });

  context::AppContext context = context::generated_context(test_assets());
  context.windows[0].visible = true;
  context.windows[0].x = 200;
  context.windows[0].y = 150;
  context::WindowConfig other = context.windows[0];
  other.label = "other";
  other.visible = false;
  context.windows.push_back(other);
  // A second window whose page may listen to events, to see an event reach
  // every web view.
  context::WindowConfig second = other;
  second.label = "second";
  context.windows.push_back(second);
  context::Capability listening;
  listening.identifier = "test-second-window";
  listening.windows = {"second"};
  listening.allowed_commands = {"plugin:event|listen", "plugin:event|unlisten"};
  context.capabilities.push_back(listening);

  app_ = std::make_shared<desktop::gtk::GtkDesktopApp>(std::move(builder), std::move(context));
  Status status = app_->initialize_services();
  if (!status) {
    std::fprintf(stderr, "services: %s\n", status.error().message.c_str());
    std::exit(1);
  }
  app_->on_loop_ready();
  wait_for_bridge("panel");
  wait_for_bridge("other");
  wait_for_bridge("second");
}

WebKitWebView* Shell::view(const std::string& label) {
  return app_->web_view(label);
}

GtkWindow* Shell::window(const std::string& label) {
  return app_->gtk_window(label);
}

Shell::Running Shell::start(const std::string& body, const std::string& label) {
  std::string wrapped =
      "const bridge = window[" + Json(vemra::bridge_names::BRIDGE_GLOBAL).dump() +
      "]; const native = window[" + Json(vemra::bridge_names::NATIVE_GLOBAL).dump() + "]; " +
      "try { const value = await (async () => {" + body +
      "})(); return JSON.stringify({ok: true, value: value === undefined ? null : value}); } "
      "catch (error) { return JSON.stringify({ok: false, error: String(error)}); }";
  Running running;
  webkit_web_view_call_async_javascript_function(
      view(label), wrapped.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* out = static_cast<std::shared_ptr<Running::Outcome>*>(data);
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(source), result, &error);
        if (value == nullptr) {
          (*out)->text =
              Json{{"ok", false}, {"error", error ? error->message : "no result"}}.dump();
          if (error) g_error_free(error);
        } else {
          gchar* text = jsc_value_to_string(value);
          (*out)->text = text;
          g_free(text);
          g_object_unref(value);
        }
        (*out)->done = true;
        delete out;
      },
      new std::shared_ptr<Running::Outcome>(running.outcome_));
  return running;
}

Json Shell::Running::result() {
  if (!wait_until([&] { return done(); })) return Json{{"ok", false}, {"error", "timeout"}};
  Json parsed = Json::parse(outcome_->text, nullptr, false);
  return parsed.is_discarded() ? Json{{"ok", false}, {"error", outcome_->text}} : parsed;
}

Json Shell::run(const std::string& body, const std::string& label) {
  return start(body, label).result();
}

Json Shell::invoke(const std::string& command, const Json& args, const std::string& label) {
  return run("return await bridge.invoke(" + Json(command).dump() + ", " + args.dump() + ");",
             label);
}

void Shell::wait_for_bridge(const std::string& label) {
  bool ready = wait_until([&] {
    if (webkit_web_view_is_loading(view(label))) return false;
    Json answer =
        run("return document.readyState === 'complete' && typeof "
            "bridge === 'object';",
            label);
    return answer.value("value", false) == true;
  });
  if (!ready) ADD_FAILURE() << "the page of " << label << " did not start its bridge";
  pump(std::chrono::milliseconds(50));
}

void Shell::reload(const std::string& label) {
  webkit_web_view_load_uri(view(label), vemra::desktop::asset_url("index.html").c_str());
  wait_for_bridge(label);
}

}  // namespace bridge_test
