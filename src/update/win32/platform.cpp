#include "update/manifest.hpp"

namespace vemra::desktop::update {

std::string this_platform() {
  return "windows-x86_64";
}

}  // namespace vemra::desktop::update
