#include "lib/setup.hpp"

#include <memory>
#include <utility>
#include <vector>

#include "context/product.hpp"
#include "desktop/fatal.hpp"
#include "lib/panel.hpp"
#include "lib/tray_handlers.hpp"
#include "lib/tray_state.hpp"
#include "os/thread.hpp"
#include "revit_watcher/threads.hpp"

namespace vemra::shell {
namespace {

void start_monitor_thread(const SetupParts& parts, const std::string& name,
                          const std::function<void(desktop::AppHandle)>& body,
                          desktop::AppHandle handle) {
  Status spawned = parts.spawn_thread(
      name, [body, handle = std::move(handle)]() mutable { body(std::move(handle)); });
  if (!spawned) desktop::fatal_error("failed to spawn thread: " + spawned.error().message);
}

}  // namespace

SetupParts default_setup_parts() {
  return SetupParts{&os::spawn_named_thread, &revit_watcher::revit_server,
                    &revit_watcher::activity_watcher};
}

Status setup_app(const desktop::AppHandle& app) {
  return setup_app_with(app, default_setup_parts());
}

Status setup_app_with(const desktop::AppHandle& app, const SetupParts& parts) {
  // Each thread gets its own clone of the handle.
  start_monitor_thread(parts, REVIT_SERVER_THREAD, parts.revit_server, app);
  start_monitor_thread(parts, ACTIVITY_WATCHER_THREAD, parts.activity_watcher, app);
  const desktop::AppHandle& handle = app;

  const std::vector<desktop::MenuItemSpec> item_specs = {
      {"open", "Abrir Vemra", true, std::nullopt},
      {"settings", "Configurações", true, std::nullopt},
      {"quit", "Sair", true, std::nullopt},
  };
  std::vector<std::shared_ptr<desktop::MenuItem>> items;
  for (const auto& spec : item_specs) {
    auto item = handle->create_menu_item(spec);
    if (!item) return item.error();
    items.push_back(std::move(item).value());
  }
  auto menu = handle->create_menu(items);
  if (!menu) return menu.error();

  auto image = tray_icon_for_state(*handle, "normal");
  if (!image) return image.error();

  desktop::TrayIconSpec tray;
  tray.id = TRAY_ICON_ID;
  tray.image = std::move(image).value();
  tray.tooltip = context::PRODUCT_NAME;
  tray.menu = std::move(menu).value();
  tray.menu_on_left_click = false;
  tray.on_menu_event = &on_tray_menu_event;
  tray.on_tray_event = &on_tray_icon_event;
  auto icon = handle->create_tray_icon(std::move(tray));
  if (!icon) return icon.error();

  if (auto panel = get_panel_window(*handle)) {
    // A weak clone: the window keeps its handlers, and must not keep itself.
    std::weak_ptr<desktop::Window> weak_panel = panel;
    panel->watch_events([weak_panel](const desktop::WindowEvent& event) {
      if (auto panel = weak_panel.lock()) on_panel_window_event(panel, event);
    });
  }
  return {};
}

}  // namespace vemra::shell
