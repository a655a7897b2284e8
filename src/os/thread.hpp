#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "os/result.hpp"

namespace vemra::os {

// Starts a thread with the given name and stack size, runs `body` on it and
// waits for it to end. Fails only when the thread cannot be started; the
// error carries the system's own text.
Status spawn_named_thread_and_join(const std::string& name, std::size_t stack_bytes,
                                   const std::function<void()>& body);

// The name of the calling thread, as the system knows it ("main" for the
// process's first thread where the system has no name for it).
std::string current_thread_name();

}  // namespace vemra::os
