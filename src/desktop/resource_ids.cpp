#include <atomic>

#include "desktop/bridge/page_observer.hpp"

namespace vemra::desktop {

std::uint64_t allocate_resource_id() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1);
}

}  // namespace vemra::desktop
