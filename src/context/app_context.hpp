#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vemra::context {

// One file of the embedded front end: its path and its brotli-compressed bytes.
struct EmbeddedAsset {
  std::string_view path;
  std::span<const std::uint8_t> brotli_bytes;
};

struct EmbeddedAssets {
  std::span<const EmbeddedAsset> entries;
  // Content-security-policy hash source of the script: 'sha256-<base64>'.
  std::string_view global_script_hash;

  const EmbeddedAsset* find(std::string_view path) const {
    for (const auto& entry : entries) {
      if (entry.path == path) return &entry;
    }
    return nullptr;
  }
};

struct WindowConfig {
  std::string label;
  std::string url;
  std::string title;
  double width = 0;
  double height = 0;
  std::optional<double> min_width;
  std::optional<double> min_height;
  std::optional<double> max_width;
  std::optional<double> max_height;
  std::optional<double> x;
  std::optional<double> y;
  bool create = true;
  bool center = false;
  bool resizable = true;
  bool transparent = false;
  bool visible = true;
  bool decorations = true;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool skip_taskbar = false;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool fullscreen = false;
  bool maximized = false;
  bool focus = true;
  bool focusable = true;
  bool shadow = true;
  bool visible_on_all_workspaces = false;
  bool content_protected = false;
  // Web view settings.
  bool drag_drop_enabled = true;
  bool incognito = false;
  bool zoom_hotkeys_enabled = false;
  bool browser_extensions_enabled = false;
  bool use_https_scheme = false;
  bool javascript_enabled = true;
  bool allow_link_preview = true;
  bool general_autofill_enabled = true;
  std::string scroll_bar_style = "default";
  std::optional<bool> devtools;
  std::optional<std::string> background_color;
  std::optional<std::string> user_agent;
};

struct UpdaterConfig {
  std::vector<std::string> endpoints;
  std::string pubkey;  // Base64 of the two-line minisign public key text
};

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  bool operator==(const SemanticVersion&) const = default;
};

struct PackageInfo {
  std::string name;
  SemanticVersion version;
  std::string authors;
  std::string description;
  std::string crate_name;  // the package name, "vemra-tandem"
};

struct Icon {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

// One allowed URL pattern of the URL opener's scope, an object with the key `url`.
struct UrlScopeEntry {
  std::string url;
};

// The resolved permission set of the panel's page.
struct Capability {
  std::string identifier;
  // The permission sets the grant was resolved from, for the record.
  std::vector<std::string> permission_sets;
  std::vector<std::string> windows;  // window label patterns
  std::vector<std::string> webviews;
  bool local_only = true;  // only pages served from the embedded assets
  // Full command names as invoked, "plugin:SERVICE|COMMAND".
  std::vector<std::string> allowed_commands;
  std::vector<std::string> denied_commands;
  std::vector<UrlScopeEntry> opener_allow;
  std::vector<UrlScopeEntry> opener_deny;
};

struct BuildConfig {
  std::string frontend_dist;
  std::string dev_url;
};

struct AppContext {
  // Identity.
  std::string product_name;
  std::string version;
  std::string identifier;

  std::vector<WindowConfig> windows;
  std::optional<std::string> content_security_policy;  // none is configured
  BuildConfig build;
  std::vector<std::string> bundle_icons;
  UpdaterConfig updater;

  PackageInfo package_info;
  Icon default_window_icon;
  EmbeddedAssets assets;
  std::vector<Capability> capabilities;

  const WindowConfig* find_window(std::string_view label) const {
    for (const auto& window : windows) {
      if (window.label == label) return &window;
    }
    return nullptr;
  }
};

// Builds the application context from constants compiled into the program.
AppContext generated_context(const EmbeddedAssets& assets);

// The resolved capability of the panel (its own file: the permission data).
Capability panel_capability();

// "plugin:SERVICE|COMMAND": the name with which a service's command crosses
// the bridge and is granted.
std::string service_command_name(std::string_view service, std::string_view command);

}  // namespace vemra::context
