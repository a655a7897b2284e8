#include <filesystem>

#include "desktop/call_args.hpp"
#include "desktop/core/core_groups.hpp"
#include "desktop/services/unsupported.hpp"

namespace vemra::desktop::core {
namespace {

namespace fs = std::filesystem;

std::string without_trailing_separators(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Lexical path operations on the page's texts; nothing touches the disk.
class PathGroup final : public Service {
 public:
  std::string name() const override { return "path"; }

  bool handle(const std::string& command, CommandCall& call) override {
    if (command == "join" || command == "resolve") {
      auto parts = required_array(call, "paths");
      if (!parts) return true;
      fs::path joined = command == "resolve" ? fs::current_path() : fs::path();
      for (const auto& part : *parts) {
        if (!part.is_string()) {
          call.reject(
              invalid_argument_text(call.command(), "paths", "every path must be a string"));
          return true;
        }
        joined /= part.get<std::string>();
      }
      call.resolve(joined.lexically_normal().string());
      return true;
    }
    if (command == "resolve_directory") {
      call.reject(services::unsupported_command_text(name(), command));
      return true;
    }
    auto text = call.required_string("path");
    if (!text) return true;
    fs::path path(without_trailing_separators(*text));
    if (command == "basename") {
      std::string base = path.filename().string();
      auto ext = call.optional_string("ext");
      if (!ext) return true;
      if (*ext && base.size() > (*ext)->size() &&
          base.compare(base.size() - (*ext)->size(), (*ext)->size(), **ext) == 0) {
        base.resize(base.size() - (*ext)->size());
      }
      call.resolve(base);
    } else if (command == "dirname") {
      call.resolve(path.parent_path().string());
    } else if (command == "extname") {
      std::string ext = path.extension().string();
      if (ext.empty()) {
        call.reject("the path has no extension");
      } else {
        call.resolve(ext.substr(1));
      }
    } else if (command == "is_absolute") {
      call.resolve(path.is_absolute());
    } else if (command == "normalize") {
      call.resolve(fs::path(*text).lexically_normal().string());
    } else {
      return false;
    }
    return true;
  }
};

}  // namespace

std::unique_ptr<Service> make_path_group() {
  return std::make_unique<PathGroup>();
}

}  // namespace vemra::desktop::core
