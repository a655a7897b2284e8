#include "os/processes.hpp"

#include "os/process_walk.hpp"
#include "os/unicode_text.hpp"

namespace vemra::os {

bool is_process_running(std::string_view name) {
  return for_each_process_name(
      [&](const std::string& image) { return lower_case(to_valid_utf8(image)) == name; });
}

std::vector<std::string> running_process_names() {
  std::vector<std::string> names;
  for_each_process_name([&](const std::string& image) {
    names.push_back(image);
    return false;
  });
  return names;
}

}  // namespace vemra::os
