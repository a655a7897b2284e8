#include <filesystem>

#include "desktop/command_groups/core_groups.hpp"
#include "desktop/command_table.hpp"
#include "desktop/services/unsupported.hpp"
#include "frontend/bridge_names.hpp"

namespace vemra::desktop::core {
namespace {

namespace fs = std::filesystem;

fs::path without_trailing_separators(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Joins the parts onto `base`, lexically; rejects a part that is not a text.
void join(CommandCall& call, fs::path base, const Json::array_t& parts) {
  for (const auto& part : parts) {
    if (!part.is_string()) {
      call.reject(invalid_argument_text(call.command(), "paths", "every path must be a string"));
      return;
    }
    base /= part.get<std::string>();
  }
  call.resolve(base.lexically_normal().string());
}

// Lexical path operations on the page's texts; nothing touches the disk.
class PathGroup final : public Service {
 public:
  std::string name() const override { return bridge_names::PATH_SERVICE; }
  bool handle(const std::string& command, CommandCall& call) override {
    return commands_.run(command, call);
  }

 private:
  const CommandTable commands_{
      command(
          "join", [](CommandCall& call, const Json::array_t& parts) { join(call, {}, parts); },
          arg<Json::array_t>("paths")),
      command(
          "resolve",
          [](CommandCall& call, const Json::array_t& parts) {
            join(call, fs::current_path(), parts);
          },
          arg<Json::array_t>("paths")),
      command(
          "basename",
          [](CommandCall& call, const std::string& text, const std::optional<std::string>& ext) {
            std::string base = without_trailing_separators(text).filename().string();
            if (ext && base.size() > ext->size() &&
                base.compare(base.size() - ext->size(), ext->size(), *ext) == 0) {
              base.resize(base.size() - ext->size());
            }
            call.resolve(base);
          },
          arg<std::string>("path"), optional_arg<std::string>("ext")),
      command(
          "dirname",
          [](CommandCall& call, const std::string& text) {
            call.resolve(without_trailing_separators(text).parent_path().string());
          },
          arg<std::string>("path")),
      command(
          "extname",
          [](CommandCall& call, const std::string& text) {
            std::string ext = without_trailing_separators(text).extension().string();
            if (ext.empty()) {
              call.reject("the path has no extension");
            } else {
              call.resolve(ext.substr(1));
            }
          },
          arg<std::string>("path")),
      command(
          "is_absolute",
          [](CommandCall& call, const std::string& text) {
            call.resolve(without_trailing_separators(text).is_absolute());
          },
          arg<std::string>("path")),
      command(
          "normalize",
          [](CommandCall& call, const std::string& text) {
            call.resolve(fs::path(text).lexically_normal().string());
          },
          arg<std::string>("path")),
      command("resolve_directory",
              [this](CommandCall& call) {
                call.reject(services::unsupported_command_text(name(), "resolve_directory"));
              }),
  };
};

}  // namespace

std::unique_ptr<Service> make_path_group() {
  return std::make_unique<PathGroup>();
}

}  // namespace vemra::desktop::core
