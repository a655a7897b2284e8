#pragma once

#include <functional>

#include "os/result.hpp"

namespace vemra::shell {

// Starts an unnamed, detached thread with the default stack size running
// `body`; fails with the system's error when the thread cannot be started.
Status spawn_thread(std::function<void()> body);

}  // namespace vemra::shell
