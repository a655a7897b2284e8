#pragma once

// One command of a service called as the page calls it, waited for with a
// deadline.

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "desktop/app.hpp"
#include "desktop/command.hpp"
#include "desktop/service.hpp"
#include "support/eventually.hpp"

namespace vemra::testing {

struct ServiceAnswer {
  bool ok = false;
  desktop::Json value;
};

// The answer to `plugin:SERVICE|COMMAND`, or nothing when none came in time.
inline std::optional<ServiceAnswer> call_service(desktop::Service& service,
                                                 const desktop::AppHandle& app,
                                                 const std::string& command, desktop::Json args,
                                                 std::chrono::milliseconds timeout) {
  auto answer = std::make_shared<std::optional<ServiceAnswer>>();
  auto lock = std::make_shared<std::mutex>();
  desktop::CommandCall call("plugin:" + service.name() + "|" + command, std::move(args), app,
                            "panel", [answer, lock](bool ok, const desktop::Json& value) {
                              std::lock_guard guard(*lock);
                              *answer = ServiceAnswer{ok, value};
                            });
  service.handle(command, call);
  eventually(
      [&] {
        std::lock_guard guard(*lock);
        return answer->has_value();
      },
      timeout);
  std::lock_guard guard(*lock);
  return *answer;
}

}  // namespace vemra::testing
