#include "lib/commands.hpp"

#include <string_view>

#include "context/product.hpp"
#include "desktop/command_table.hpp"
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
  return tray->set_tooltip(text.value_or(context::PRODUCT_NAME));
}

}  // namespace

bool dispatch_command(desktop::CommandCall& call) {
  return dispatch_command_with(call, os::system_credential_backend());
}

bool dispatch_command_with(desktop::CommandCall& call,
                           const std::shared_ptr<os::CredentialBackend>& credentials) {
  using desktop::arg;
  using desktop::command;
  using desktop::CommandCall;
  const desktop::CommandTable commands{
      command("show_panel", [](CommandCall& call) { call.answer_status(show_panel(*call.app())); }),
      command(
          "keychain_get",
          [&](CommandCall& call, const std::string& key) {
            auto text = keychain_get(key, credentials);
            call.resolve(text ? desktop::Json(*text) : desktop::Json(nullptr));
          },
          arg<std::string>("key")),
      command(
          "keychain_set",
          [&](CommandCall& call, const std::string& key, const std::string& value) {
            call.answer_status(keychain_set(key, value, credentials));
          },
          arg<std::string>("key"), arg<std::string>("value")),
      command(
          "keychain_delete",
          [&](CommandCall& call, const std::string& key) {
            call.answer_status(keychain_delete(key, credentials));
          },
          arg<std::string>("key")),
      command(
          "set_tray_icon",
          [](CommandCall& call, const std::string& state) {
            call.answer_status(set_tray_icon(*call.app(), state));
          },
          arg<std::string>("state")),
      command(
          "set_tray_tooltip",
          [](CommandCall& call, const std::optional<std::string>& text) {
            call.answer_status(set_tray_tooltip(*call.app(), text));
          },
          desktop::optional_arg<std::string>("text")),
  };
  return commands.run(call.command(), call);
}

}  // namespace vemra::shell
