#include "lib/spawn_thread.hpp"

#include <system_error>
#include <thread>
#include <utility>

namespace vemra::shell {

Status spawn_thread(std::function<void()> body) {
  try {
    std::thread(std::move(body)).detach();
  } catch (const std::system_error& e) {
    return Error{std::string(e.what()) + " (os error " + std::to_string(e.code().value()) + ")"};
  }
  return {};
}

}  // namespace vemra::shell
