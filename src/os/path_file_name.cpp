#include "os/foreground_window.hpp"

namespace vemra::os {

std::string_view path_file_name(std::string_view path) {
  const auto slash = path.find_last_of("\\/");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace vemra::os
