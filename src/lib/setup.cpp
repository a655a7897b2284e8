#include "lib/setup.hpp"

namespace vemra::shell {

Status setup_app(const desktop::AppHandle& app) {
  (void)app;
  return {};
}

}  // namespace vemra::shell
