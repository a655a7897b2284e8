#include "desktop/permission.hpp"

#include <algorithm>

namespace vemra::desktop {
namespace {

bool matches_any(const std::vector<std::string>& patterns, const std::string& text) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const std::string& pattern) { return glob_match(pattern, text); });
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

bool glob_match(std::string_view pattern, std::string_view text) {
  std::size_t p = 0, t = 0;
  std::size_t star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool command_allowed(const std::vector<context::Capability>& capabilities,
                     const std::string& command, const Caller& caller) {
  for (const auto& cap : capabilities) {
    if (contains(cap.denied_commands, command)) return false;
  }
  for (const auto& cap : capabilities) {
    if (!contains(cap.allowed_commands, command)) continue;
    if (!matches_any(cap.windows, caller.window_label)) continue;
    if (cap.local_only && !caller.local) continue;
    return true;
  }
  return false;
}

std::string command_not_allowed_text(const std::string& command) {
  return "Command " + command + " not allowed by ACL";
}

bool opener_url_allowed(const std::vector<context::Capability>& capabilities,
                        const std::string& url) {
  bool allowed = false;
  for (const auto& cap : capabilities) {
    for (const auto& entry : cap.opener_deny) {
      if (glob_match(entry.url, url)) return false;
    }
    for (const auto& entry : cap.opener_allow) {
      if (glob_match(entry.url, url)) allowed = true;
    }
  }
  return allowed;
}

}  // namespace vemra::desktop
