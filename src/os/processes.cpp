#include "os/processes.hpp"

#include <algorithm>
#include <optional>

#include "os/process_walk.hpp"
#include "os/unicode_text.hpp"

namespace vemra::os {
namespace {

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether `image` lower-cased is `name`. Most names are ASCII, which is
// compared in place; any other text is lower-cased in full.
class LowerCaseImage {
 public:
  explicit LowerCaseImage(const std::string& image) : image_(image), ascii_(is_ascii(image)) {}

  bool is(std::string_view name) {
    if (ascii_) {
      return name.size() == image_.size() &&
             std::equal(name.begin(), name.end(), image_.begin(),
                        [](char n, char i) { return n == ascii_lower(i); });
    }
    if (!lowered_) lowered_ = lower_case(to_valid_utf8(image_));
    return *lowered_ == name;
  }

 private:
  const std::string& image_;
  bool ascii_;
  std::optional<std::string> lowered_;
};

}  // namespace

bool is_process_running(std::string_view name) {
  return which_processes_run({&name, 1}).front();
}

std::vector<bool> which_processes_run(std::span<const std::string_view> names) {
  std::vector<bool> found(names.size(), false);
  std::size_t left = names.size();
  if (left == 0) return found;
  for_each_process_name([&](const std::string& image) {
    LowerCaseImage lowered(image);
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (!found[i] && lowered.is(names[i])) {
        found[i] = true;
        --left;
      }
    }
    return left == 0;
  });
  return found;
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
