#include "os/autostart.hpp"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "os/atomic_file.hpp"
#include "os/file_read.hpp"

namespace vemra::os {
namespace {

namespace fs = std::filesystem;

Result<fs::path> autostart_dir() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  if (xdg != nullptr && xdg[0] == '/') return fs::path(xdg) / "autostart";
  if (home != nullptr && home[0] != '\0') return fs::path(home) / ".config" / "autostart";
  return Error{"no home folder for the autostart entry"};
}

// "Vemra Tandem" -> "vemra-tandem.desktop"
std::string entry_file_name(const std::string& app_name) {
  std::string name;
  for (unsigned char c : app_name) {
    if (std::isalnum(c)) {
      name += static_cast<char>(std::tolower(c));
    } else if (!name.empty() && name.back() != '-') {
      name += '-';
    }
  }
  while (!name.empty() && name.back() == '-') name.pop_back();
  if (name.empty()) name = "application";
  return name + ".desktop";
}

// The executable as one quoted argument of an Exec key: the desktop entry's
// argument quoting, then its string escaping, then '%' doubled.
std::string exec_value(const fs::path& executable) {
  std::string quoted = "\"";
  for (char c : executable.string()) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  std::string value;
  for (char c : quoted) {
    if (c == '\\') {
      value += "\\\\";
    } else if (c == '%') {
      value += "%%";
    } else {
      value += c;
    }
  }
  return value;
}

std::string one_line(const std::string& text) {
  std::string line;
  for (char c : text) line += (c == '\n' || c == '\r') ? ' ' : c;
  return line;
}

}  // namespace

Status enable_start_at_login(const std::string& app_name, const fs::path& executable) {
  auto dir = autostart_dir();
  if (!dir) return dir.error();
  std::error_code ec;
  fs::create_directories(dir.value(), ec);
  if (ec) return Error{"cannot create " + dir.value().string() + ": " + ec.message()};
  std::string entry =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Version=1.0\n"
      "Name=" +
      one_line(app_name) +
      "\n"
      "Comment=" +
      one_line(app_name) +
      " startup script\n"
      "Exec=" +
      exec_value(executable) +
      "\n"
      "StartupNotify=false\n"
      "Terminal=false\n";
  const fs::path path = dir.value() / entry_file_name(app_name);
  // An entry that already says this is left as it is: nothing is written.
  if (auto current = read_regular_file(path); current && current.value() == entry) return {};
  return replace_file_atomically(path, entry);
}

Status disable_start_at_login(const std::string& app_name) {
  auto dir = autostart_dir();
  if (!dir) return dir.error();
  std::error_code ec;
  fs::remove(dir.value() / entry_file_name(app_name), ec);
  if (ec) return Error{"cannot remove the autostart entry: " + ec.message()};
  return {};
}

Result<bool> start_at_login_enabled(const std::string& app_name) {
  auto dir = autostart_dir();
  if (!dir) return dir.error();
  std::error_code ec;
  return fs::is_regular_file(dir.value() / entry_file_name(app_name), ec);
}

}  // namespace vemra::os
