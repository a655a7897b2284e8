#pragma once

// What the X server shows, read with the X tools a user of the desktop has
// (xwininfo, xdotool).

#include <optional>
#include <string>
#include <vector>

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

// Every window under the root, in the order of `xwininfo -root -tree`.
std::vector<XWindow> window_tree();

// The first window named `name` nested under the first one named `ancestor`.
std::optional<XWindow> find_nested(const std::string& ancestor, const std::string& name);

// The current state of one window.
struct XWindowState {
  bool viewable = false;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};
std::optional<XWindowState> window_state(const std::string& id);

void click(int x, int y, int button);
void press_keys(const std::string& keys);

}  // namespace vemra::testing
