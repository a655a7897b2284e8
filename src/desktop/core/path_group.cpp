#include <filesystem>

#include "desktop/call_args.hpp"
#include "desktop/core/core_groups.hpp"
#include "desktop/page_observer.hpp"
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

class ResourcesGroup final : public Service {
 public:
  explicit ResourcesGroup(std::vector<Service*> owners) : owners_(std::move(owners)) {}
  std::string name() const override { return "resources"; }

  bool handle(const std::string& command, CommandCall& call) override {
    if (command != "close") return false;
    auto rid = required_unsigned(call, "rid");
    if (!rid) return true;
    for (Service* service : owners_) {
      if (auto* owner = dynamic_cast<ResourceOwner*>(service);
          owner && owner->close_resource(*rid)) {
        call.resolve(nullptr);
        return true;
      }
    }
    call.reject("resource id " + std::to_string(*rid) + " not found");
    return true;
  }

 private:
  std::vector<Service*> owners_;
};

// A group whose every command the shell does not carry out.
class UnsupportedGroup final : public Service {
 public:
  explicit UnsupportedGroup(std::string name) : name_(std::move(name)) {}
  std::string name() const override { return name_; }
  bool handle(const std::string& command, CommandCall& call) override {
    call.reject(services::unsupported_command_text(name_, command));
    return true;
  }

 private:
  std::string name_;
};

}  // namespace

std::unique_ptr<Service> make_path_group() {
  return std::make_unique<PathGroup>();
}

std::unique_ptr<Service> make_resources_group(std::vector<Service*> owners) {
  return std::make_unique<ResourcesGroup>(std::move(owners));
}

std::vector<std::unique_ptr<Service>> make_unsupported_groups() {
  std::vector<std::unique_ptr<Service>> groups;
  for (const char* name : {"image", "menu", "tray", "webview"}) {
    groups.push_back(std::make_unique<UnsupportedGroup>(name));
  }
  return groups;
}

}  // namespace vemra::desktop::core
