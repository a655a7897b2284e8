#pragma once

#include <string>

namespace vemra::desktop {

// The attribute that makes an element a drag region of its window.
inline constexpr const char* DRAG_REGION_ATTRIBUTE = "data-shell-drag-region";

// The script the shell adds to every page at document start: the command
// bridge (window.__TANDEM_BRIDGE__), the drag regions, the page's
// notification object and the URL opener's link handler. The native side
// answers through window.__TANDEM_NATIVE__.answer(message) and
// .event(message), each given one JSON text.
std::string shell_page_script();

}  // namespace vemra::desktop
