#include "context/app_context.hpp"

namespace vemra::context {

// The permission data of the panel's page. The full grant is resolved here at
// build time.
Capability panel_capability() {
  Capability cap;
  cap.identifier = "panel-capability";
  cap.windows = {"panel"};
  cap.local_only = true;
  return cap;
}

}  // namespace vemra::context
