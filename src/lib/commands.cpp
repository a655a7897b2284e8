#include "lib/commands.hpp"

#include <string_view>

#include "lib/keychain.hpp"
#include "lib/panel.hpp"
#include "lib/setup.hpp"
#include "lib/tray_state.hpp"

namespace vemra::shell {
namespace {

Status show_panel(desktop::App& app) {
  auto panel = get_panel_window(app);
  if (!panel) return {};
  if (Status shown = panel->show(); !shown) return shown;
  return panel->focus();
}

Status set_tray_icon(desktop::App& app, const std::string& state) {
  auto image = tray_icon_for_state(app, state);
  if (!image) return image.error();
  auto tray = app.find_tray_icon(TRAY_ICON_ID);
  if (!tray) return {};
  return tray->set_image(image.value());
}

Status set_tray_tooltip(desktop::App& app, const std::optional<std::string>& text) {
  auto tray = app.find_tray_icon(TRAY_ICON_ID);
  if (!tray) return {};
  return tray->set_tooltip(text.value_or(PRODUCT_NAME));
}

}  // namespace

bool dispatch_command(desktop::CommandCall& call) {
  return dispatch_command_with(call, os::system_credential_backend());
}

bool dispatch_command_with(desktop::CommandCall& call,
                           const std::shared_ptr<os::CredentialBackend>& credentials) {
  const std::string& name = call.command();
  if (name == "show_panel") {
    call.answer_status(show_panel(*call.app()));
  } else if (name == "keychain_get") {
    auto key = call.required_string("key");
    if (!key) return true;
    auto text = keychain_get(*key, credentials);
    call.resolve(text ? desktop::Json(*text) : desktop::Json(nullptr));
  } else if (name == "keychain_set") {
    auto key = call.required_string("key");
    if (!key) return true;
    auto value = call.required_string("value");
    if (!value) return true;
    call.answer_status(keychain_set(*key, *value, credentials));
  } else if (name == "keychain_delete") {
    auto key = call.required_string("key");
    if (!key) return true;
    call.answer_status(keychain_delete(*key, credentials));
  } else if (name == "set_tray_icon") {
    auto state = call.required_string("state");
    if (!state) return true;
    call.answer_status(set_tray_icon(*call.app(), *state));
  } else if (name == "set_tray_tooltip") {
    auto text = call.optional_string("text");
    if (!text) return true;
    call.answer_status(set_tray_tooltip(*call.app(), *text));
  } else {
    return false;
  }
  return true;
}

}  // namespace vemra::shell
