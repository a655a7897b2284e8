#include "os/program_tree.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

#include "os/system_error.hpp"

namespace vemra::os {
namespace {

namespace fs = std::filesystem;
constexpr const char* kCurrent = "current";
constexpr const char* kNewLink = ".current.new";
constexpr const char* kPartialSuffix = ".partial";

bool is_plain_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// The names the updater gives version folders: a version, digits first.
bool is_version_name(const std::string& name) {
  if (name.empty() || name.front() < '0' || name.front() > '9') return false;
  for (char c : name) {
    const bool allowed = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                         (c >= 'A' && c <= 'Z') || c == '.' || c == '-' || c == '+';
    if (!allowed) return false;
  }
  return true;
}

bool is_partial_name(const std::string& name) {
  const std::string suffix = kPartialSuffix;
  return name.size() > suffix.size() + 1 && name.front() == '.' &&
         name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
         is_version_name(name.substr(1, name.size() - suffix.size() - 1));
}

Error not_in_a_tree(const fs::path& executable, const std::string& why) {
  return Error{
      "updates replace only a program tree of its own (PREFIX/lib/vemra-tandem/ with "
      "VERSION/bin/ and the link current): " +
      executable.string() + " " + why +
      "; a build tree or a distribution's package is updated by its own means"};
}

class Folder {
 public:
  explicit Folder(const fs::path& path) : fd_(open(path.c_str(), O_RDONLY | O_DIRECTORY)) {}
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  ~Folder() {
    if (fd_ >= 0) close(fd_);
  }
  int fd() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

Result<ProgramTree> program_tree_of(const fs::path& executable) {
  const fs::path bin = executable.parent_path();
  if (bin.filename() != "bin") return not_in_a_tree(executable, "lies in no bin/ folder");
  const fs::path version_folder = bin.parent_path();
  ProgramTree tree;
  tree.root = version_folder.parent_path();
  tree.executable_in_version = fs::path("bin") / executable.filename();
  std::error_code ec;
  if (tree.root.empty() || !fs::is_symlink(tree.current_link(), ec)) {
    return not_in_a_tree(executable, "has no link current beside its version folder");
  }
  tree.current = fs::read_symlink(tree.current_link(), ec).string();
  if (ec || !is_plain_name(tree.current)) {
    return not_in_a_tree(executable, "has a link current that names no version folder beside it");
  }
  const std::string running = version_folder.filename().string();
  if (running != kCurrent && running != tree.current) {
    return not_in_a_tree(executable, "is not the version the tree's link current names");
  }
  return tree;
}

fs::path through_current_link(const fs::path& executable) {
  auto tree = program_tree_of(executable);
  if (!tree) return executable;
  return tree.value().current_link() / tree.value().executable_in_version;
}

Status switch_current_version(const ProgramTree& tree, const std::string& name) {
  Folder root(tree.root);
  if (root.fd() < 0) {
    return Error{"cannot open " + tree.root.string() + ": " + system_error_text(errno)};
  }
  // The new version's files reach the disk before any start can be led to them.
  if (syncfs(root.fd()) != 0) {
    return Error{"cannot write out " + tree.version_folder(name).string() + ": " +
                 system_error_text(errno)};
  }
  const fs::path new_link = tree.root / kNewLink;
  std::error_code ec;
  fs::remove(new_link, ec);
  if (symlink(name.c_str(), new_link.c_str()) != 0) {
    return Error{"cannot create " + new_link.string() + ": " + system_error_text(errno)};
  }
  if (std::rename(new_link.c_str(), tree.current_link().c_str()) != 0) {
    Error error{"cannot point " + tree.current_link().string() + " at " + name + ": " +
                system_error_text(errno)};
    fs::remove(new_link, ec);
    return error;
  }
  // The switch is made; a failing sync of the folder changes nothing for this start.
  fsync(root.fd());
  return {};
}

void remove_leftovers(const ProgramTree& tree) {
  std::vector<fs::path> leftovers;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(tree.root, ec)) {
    const std::string name = entry.path().filename().string();
    if (name == kCurrent || name == tree.current) continue;
    std::error_code type_error;
    const bool folder = entry.symlink_status(type_error).type() == fs::file_type::directory;
    if (name == kNewLink || (folder && (is_version_name(name) || is_partial_name(name)))) {
      leftovers.push_back(entry.path());
    }
  }
  for (const fs::path& leftover : leftovers) fs::remove_all(leftover, ec);
}

std::string partial_folder_name(const std::string& version) {
  return "." + version + kPartialSuffix;
}

}  // namespace vemra::os
