/*
 * Maps a tray state name to its image file and loads that file through the application's
 * resources.
 */
#include "shell/tray_state.hpp"

#include "frontend/bridge_names.hpp"

namespace vemra::shell {

std::optional<std::string> tray_image_file(const std::string& state) {
  // Only names listed in TRAY_STATES reach the path, so other text never forms a file name.
  for (const char* name : bridge_names::TRAY_STATES) {
    if (state == name) return "icons/tray/" + state + ".png";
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
