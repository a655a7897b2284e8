#include "lib/tray_state.hpp"

#include <array>
#include <utility>

namespace vemra::shell {
namespace {

struct TrayStateImage {
  const char* state;
  const char* file;
};

constexpr std::array<TrayStateImage, 5> kTrayStates{{
    {"normal", "icons/tray/normal.png"},
    {"offline", "icons/tray/offline.png"},
    {"sync-error", "icons/tray/sync-error.png"},
    {"notifications", "icons/tray/notifications.png"},
    {"timer-active", "icons/tray/timer-active.png"},
}};

}  // namespace

std::optional<std::string> tray_image_file(const std::string& state) {
  for (const auto& entry : kTrayStates) {
    if (state == entry.state) return std::string(entry.file);
  }
  return std::nullopt;
}

Result<desktop::Image> tray_icon_for_state(desktop::App& app, const std::string& state) {
  auto file = tray_image_file(state);
  if (!file) return Error{"estado de bandeja desconhecido: " + state};
  auto path = app.resolve_resource_path(*file);
  if (!path) return path.error();
  return app.load_image_file(path.value());
}

}  // namespace vemra::shell
