#pragma once

// What the X server shows, read with the X tools a user of the desktop has
// (xwininfo, xdotool).

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/linux/child_process.hpp"

namespace vemra::testing {

struct XWindow {
  std::string id;
  int depth = 0;  // nesting below the root
  std::string name;
  int width = 0;
  int height = 0;
  int x = 0;  // absolute position of the top-left corner
  int y = 0;
};

// The current state of one window.
struct XWindowState {
  bool viewable = false;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// Every window under the root, in the order of `xwininfo -root -tree`.
inline std::vector<XWindow> window_tree() {
  static const std::regex line(
      R"re(^(\s*)(0x[0-9a-f]+) (?:"(.*?)"|\(has no name\)):.*\s(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+(-?\d+)\+(-?\d+)\s*$)re");
  std::vector<XWindow> windows;
  std::istringstream text(run_command("xwininfo -root -tree 2>/dev/null"));
  std::string row;
  std::smatch m;
  while (std::getline(text, row)) {
    if (!std::regex_match(row, m, line)) continue;
    XWindow w;
    w.depth = static_cast<int>(m[1].length());
    w.id = m[2];
    w.name = m[3];
    w.width = std::stoi(m[4]);
    w.height = std::stoi(m[5]);
    w.x = std::stoi(m[6]);
    w.y = std::stoi(m[7]);
    windows.push_back(w);
  }
  return windows;
}

// The first window named `name` nested under the first one named `ancestor`, in `windows`.
inline std::optional<XWindow> find_nested(const std::vector<XWindow>& windows,
                                          const std::string& ancestor, const std::string& name) {
  for (std::size_t i = 0; i < windows.size(); ++i) {
    if (windows[i].name != ancestor) continue;
    for (std::size_t k = i + 1; k < windows.size() && windows[k].depth > windows[i].depth; ++k) {
      if (windows[k].name == name) return windows[k];
    }
  }
  return std::nullopt;
}

// The same, on the screen as it is now.
inline std::optional<XWindow> find_nested(const std::string& ancestor, const std::string& name) {
  return find_nested(window_tree(), ancestor, name);
}

// The state xwininfo gives in `info`.
inline std::optional<XWindowState> window_state_in(const std::string& info) {
  auto number = [&](const std::string& label) -> std::optional<int> {
    auto at = info.find(label);
    if (at == std::string::npos) return std::nullopt;
    return std::stoi(info.substr(at + label.size()));
  };
  auto x = number("Absolute upper-left X:");
  auto y = number("Absolute upper-left Y:");
  auto width = number("Width:");
  auto height = number("Height:");
  if (!x || !y || !width || !height) return std::nullopt;
  return XWindowState{info.find("Map State: IsViewable") != std::string::npos, *x, *y, *width,
                      *height};
}

inline std::optional<XWindowState> window_state(const std::string& id) {
  return window_state_in(run_command("xwininfo -id " + id + " 2>/dev/null"));
}

// The minimum width a window asks for in its size hints (an XEmbed icon's own request), or 0.
inline int minimum_width(const std::string& id) {
  const std::string hints = run_command("xprop -id " + id + " WM_NORMAL_HINTS 2>/dev/null");
  const std::string label = "minimum size: ";
  const auto at = hints.find(label);
  return at == std::string::npos ? 0 : std::atoi(hints.c_str() + at + label.size());
}

// Follows the icon docked in the tray host (its window "panel", a row) as `name` until the tray
// host has laid it out: a new icon is in the tray host's window before the tray has grown and moved
// to make room for it, in steps that each wait for the window manager, which a loaded machine can
// hold back for seconds. Laid out: as wide as the icon asks to be, wholly inside the tray host's
// window, that window wholly on the screen, and all of it unchanged for `steady`.
class TrayIconSettling {
 public:
  explicit TrayIconSettling(std::string name,
                            std::chrono::milliseconds steady = std::chrono::milliseconds(700))
      : name_(std::move(name)), steady_(steady) {}

  // One look; true once the icon has been laid out in one place for `steady`.
  bool settled() {
    const auto windows = window_tree();
    auto icon = find_nested(windows, "panel", name_);
    auto tray = std::find_if(windows.begin(), windows.end(),
                             [](const XWindow& w) { return w.name == "panel"; });
    auto screen = window_state_in(run_command("xwininfo -root 2>/dev/null"));
    const bool laid_out = icon && tray != windows.end() && screen && inside(*icon, *tray) &&
                          inside(*tray, XWindow{"", 0, "", screen->width, screen->height, 0, 0}) &&
                          icon->width >= minimum_width(icon->id);
    const auto now = std::chrono::steady_clock::now();
    if (!laid_out || !icon_ || icon->x != icon_->x || icon->y != icon_->y ||
        icon->width != icon_->width || icon->height != icon_->height) {
      icon_ = laid_out ? icon : std::nullopt;
      since_ = now;
      return false;
    }
    return now - since_ >= steady_;
  }

  // Where it was laid out at the last look, if it was.
  const std::optional<XWindow>& icon() const { return icon_; }

 private:
  static bool inside(const XWindow& inner, const XWindow& outer) {
    return inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
  }

  std::string name_;
  std::chrono::milliseconds steady_;
  std::optional<XWindow> icon_;
  std::chrono::steady_clock::time_point since_;
};

inline void click(int x, int y, int button) {
  run_command("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click " +
              std::to_string(button));
}

inline void press_keys(const std::string& keys) {
  run_command("xdotool key " + keys);
}

}  // namespace vemra::testing
