#pragma once

namespace vemra::context {

// The program's name as people read it: window title, tray tooltip, package.
inline constexpr const char* PRODUCT_NAME = "Vemra Tandem";

}  // namespace vemra::context
