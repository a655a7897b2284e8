#include "desktop/desktop_app.hpp"

#include <cstdio>
#include <random>
#include <utility>

#include "context/build_settings.hpp"
#include "desktop/asset_urls.hpp"
#include "desktop/bridge/page_bridge.hpp"
#include "desktop/bridge/page_scripts.hpp"
#include "desktop/browser_opener.hpp"
#include "desktop/fatal.hpp"
#include "os/paths.hpp"
#include "os/process_launch.hpp"
#include "os/url_handler.hpp"

namespace vemra::desktop {
namespace {

// 256 bits from the system's random source, as hex text.
std::string new_page_key() {
  std::random_device source;
  std::string key;
  for (int i = 0; i < 8; ++i) {
    char part[9];
    std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(source()));
    key.append(part);
  }
  return key;
}

}  // namespace

DesktopApp::DesktopApp(ApplicationBuilder builder, context::AppContext context)
    : context_(std::move(context)),
      services_(std::move(builder.services())),
      command_handler_(builder.command_handler()),
      setup_hook_(builder.setup_hook()),
      bridge_(std::make_unique<PageBridge>(*this, events_)) {}

DesktopApp::~DesktopApp() = default;

Status DesktopApp::emit_to_all(const std::string& event, const Json& payload) {
  // Measured here, off the main loop where the sender is another thread.
  const std::size_t bytes = payload.dump(-1, ' ', false, Json::error_handler_t::replace).size();
  EventBudget::Hold hold = std::this_thread::get_id() == main_thread_
                               ? event_budget_.take(bytes)
                               : event_budget_.wait_for_room(bytes);
  post([self = shared_from_this(), event, payload, hold = std::move(hold)] {
    self->events_.dispatch(event, payload, hold);
  });
  return {};
}

ListenerId DesktopApp::listen(const std::string& event,
                              std::function<void(const Json& payload)> handler) {
  return events_.listen(event, std::move(handler));
}

void DesktopApp::unlisten(ListenerId id) {
  events_.unlisten(id);
}

std::shared_ptr<Window> DesktopApp::find_window(const std::string& label) {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second;
}

BackendWindow* DesktopApp::backend_window(const std::string& label) const {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second.get();
}

Result<std::shared_ptr<MenuItem>> DesktopApp::create_menu_item(const MenuItemSpec& spec) {
  if (spec.id.empty()) return Error{"a menu item needs an id"};
  auto item = create_menu_item_impl(spec);
  if (!item) return item.error();
  item.value()->maker_ = this;
  return std::shared_ptr<MenuItem>(item.value());
}

Result<std::shared_ptr<Menu>> DesktopApp::create_menu(
    const std::vector<std::shared_ptr<MenuItem>>& items) {
  std::vector<std::shared_ptr<BackendMenuItem>> own;
  for (const auto& item : items) {
    auto made = std::dynamic_pointer_cast<BackendMenuItem>(item);
    if (!made || made->maker_ != this) {
      return Error{"the menu item was not made by this application"};
    }
    if (!made->menu_.expired()) {
      return Error{"the menu item \"" + made->id() + "\" already belongs to a menu"};
    }
    own.push_back(std::move(made));
  }
  auto menu = create_menu_impl(own);
  if (!menu) return menu.error();
  menu.value()->maker_ = this;
  for (const auto& item : own) item->menu_ = menu.value();
  return std::shared_ptr<Menu>(menu.value());
}

Result<std::shared_ptr<TrayIcon>> DesktopApp::create_tray_icon(TrayIconSpec spec) {
  if (tray_icons_.contains(spec.id)) {
    return Error{"a tray icon with id " + spec.id + " exists already"};
  }
  if (spec.menu) {
    auto* menu = dynamic_cast<BackendMenu*>(spec.menu.get());
    if (menu == nullptr || menu->maker_ != this) {
      return Error{"the tray menu was not made by this application"};
    }
  }
  if (Status checked = check_tray_image(spec.image); !checked) return checked.error();
  const std::string id = spec.id;
  auto icon = create_tray_icon_impl(std::move(spec));
  if (!icon) return icon.error();
  tray_icons_[id] = icon.value();
  return std::shared_ptr<TrayIcon>(icon.value());
}

std::shared_ptr<TrayIcon> DesktopApp::find_tray_icon(const std::string& id) {
  auto it = tray_icons_.find(id);
  return it == tray_icons_.end() ? nullptr : it->second;
}

Result<std::filesystem::path> DesktopApp::resolve_resource_path(const std::string& relative) {
  auto dir = os::resource_dir(context::build_settings::resource_dir_from_bin);
  if (!dir) return dir.error();
  return dir.value() / relative;
}

Result<Image> DesktopApp::load_image_file(const std::filesystem::path& path) {
  return load_image_file_impl(path);
}

BrowserOpener* DesktopApp::browser_opener() const {
  for (const auto& service : services_) {
    if (auto* opener = dynamic_cast<BrowserOpener*>(service.get())) return opener;
  }
  return nullptr;
}

// Starting a browser can take long: with an opener service the launch waits
// on its worker, and its failure, having no caller to answer, is dropped.
Status DesktopApp::open_url(const std::string& url) {
  auto* opener = browser_opener();
  if (!opener) return os::open_with_default_handler(url);
  opener->open_in_browser(url);
  return {};
}

void DesktopApp::open_in_browser(const std::string& url) {
  if (auto* opener = browser_opener()) opener->open_in_browser(url);
}

void DesktopApp::exit(int code) {
  exit_code_ = code;
  quit_loop_impl();
}

Status DesktopApp::restart() {
  auto executable = os::executable_path();
  if (!executable) return executable.error();
  // The new copy reads what this one saved.
  finish_pending_work();
  Status started = os::start_detached(executable.value());
  if (!started) return started;
  exit(0);
  return {};
}

void DesktopApp::finish_pending_work() {
  const auto deadline = std::chrono::steady_clock::now() + PENDING_WORK_TIME_LIMIT;
  for (auto& service : services_) service->finish_pending_work(deadline);
}

Status DesktopApp::initialize_services() {
  AppHandle self = shared_from_this();
  for (auto& service : services_) {
    Status status = service->initialize(self, context_);
    if (!status) return Error{service->name() + ": " + status.error().message};
  }
  return {};
}

void DesktopApp::run_event_loop() {
  post([this] { on_loop_ready(); });
  run_loop_impl();
  finish_pending_work();
  exit_process(exit_code_);
}

void DesktopApp::on_loop_ready() {
  for (const auto& config : context_.windows) {
    if (!config.create) continue;
    Status status = create_window(config);
    if (!status) fatal_error("Failed to setup app: " + status.error().message);
  }
  if (setup_hook_) {
    Status status = setup_hook_(shared_from_this());
    if (!status) {
      fatal_error("Failed to setup app: error encountered during setup hook: " +
                  status.error().message);
    }
  }
}

Status DesktopApp::create_window(const context::WindowConfig& config) {
  const std::string key = new_page_key();
  auto window = create_window_impl(config, shell_page_script(message_channel_impl(), key),
                                   asset_url(config.url));
  if (!window) return window.error();
  windows_[config.label] = window.value();
  bridge_->attach(*window.value(), key);
  return {};
}

void DesktopApp::page_message(const std::string& label, const std::string& text) {
  bridge_->on_message(label, text);
}

namespace {

class DesktopApplication final : public Application {
 public:
  explicit DesktopApplication(std::shared_ptr<DesktopApp> app) : app_(std::move(app)) {}
  [[noreturn]] void run() override { app_->run_event_loop(); }

 private:
  std::shared_ptr<DesktopApp> app_;
};

}  // namespace

Result<std::unique_ptr<Application>> application_with_services(std::shared_ptr<DesktopApp> app) {
  if (Status status = app->initialize_services(); !status) return status.error();
  return std::unique_ptr<Application>(std::make_unique<DesktopApplication>(std::move(app)));
}

}  // namespace vemra::desktop
