#pragma once

#include <optional>
#include <string>

#include "desktop/app.hpp"

namespace vemra::shell {

// The image file of a tray state name, relative to the resource directory;
// nothing for a name that is not one of the five.
std::optional<std::string> tray_image_file(const std::string& state);

// The decoded tray image of a state, read afresh from the resources; the
// display text of the failure otherwise.
Result<desktop::Image> tray_icon_for_state(desktop::App& app, const std::string& state);

}  // namespace vemra::shell
