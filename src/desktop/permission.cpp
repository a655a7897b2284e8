#include "desktop/permission.hpp"

#include <algorithm>

namespace vemra::desktop {
namespace {

bool matches_any(const std::vector<std::string>& patterns, const std::string& text) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const std::string& pattern) { return glob_match(pattern, text); });
}

bool is_ascii_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_scheme_char(char c) {
  return is_ascii_letter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// Spaces, C0 controls, DEL, and the C1 controls in their UTF-8 form.
bool holds_space_or_control(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte <= 0x20 || byte == 0x7f) return true;
    if (byte == 0xc2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9f) return true;
    }
  }
  return false;
}

// The host of "//[userinfo@]host[:port]..." (empty when there is none).
std::string_view authority_host(std::string_view rest) {
  if (rest.substr(0, 2) != "//") return {};
  std::string_view authority = rest.substr(2);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  if (authority.substr(0, 1) == "[") return authority.substr(0, authority.find(']') + 1);
  return authority.substr(0, authority.find(':'));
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

std::optional<std::string> opener_safe_url(std::string_view url) {
  if (holds_space_or_control(url)) return std::nullopt;
  const auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0 || !is_ascii_letter(url[0])) {
    return std::nullopt;
  }
  std::string scheme(url.substr(0, colon));
  for (char& c : scheme) {
    if (!is_scheme_char(c)) return std::nullopt;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  const std::string_view rest = url.substr(colon + 1);
  if ((scheme == "http" || scheme == "https") && authority_host(rest).empty()) {
    return std::nullopt;
  }
  return scheme + ":" + std::string(rest);
}

bool opener_url_allowed(const std::vector<context::Capability>& capabilities,
                        const std::string& raw_url) {
  const auto safe = opener_safe_url(raw_url);
  if (!safe) return false;
  const std::string& url = *safe;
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
