/*
 * Names this build's platform for the manifest's package lookup.
 */
#include "update/manifest.hpp"

namespace vemra::desktop::update {

std::string this_platform() {
  return "linux-x86_64";
}

}  // namespace vemra::desktop::update
