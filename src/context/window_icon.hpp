#pragma once

#include "context/app_context.hpp"

namespace vemra::context {

// The program's logo as a 16 x 16 RGBA image: a dark rounded square holding an
// amber sheet split into four panes.
Icon draw_default_window_icon();

}  // namespace vemra::context
