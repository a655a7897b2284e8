#pragma once

#include <filesystem>
#include <string>

#include "os/result.hpp"

namespace vemra::os {

// An installed copy's tree of its own, PREFIX/lib/vemra-tandem/: one folder
// per installed version (VERSION/bin/ and VERSION/share/, the build tree's
// layout) beside the link `current`, which names the version that runs.
// PREFIX/bin/vemra-tandem leads through `current`, so pointing that one link
// elsewhere switches every later start to another whole version.
struct ProgramTree {
  std::filesystem::path root;                   // PREFIX/lib/vemra-tandem
  std::string current;                          // the version folder `current` names
  std::filesystem::path executable_in_version;  // bin/vemra-tandem, inside a version folder

  std::filesystem::path current_link() const { return root / "current"; }
  std::filesystem::path version_folder(const std::string& name) const { return root / name; }
};

// The tree the executable runs from, reached through `current` or as the
// version folder `current` names; an error for any other copy (a build
// tree, a distribution's package, a version the tree no longer runs).
Result<ProgramTree> program_tree_of(const std::filesystem::path& executable);

// The executable as later starts reach it: through the tree's `current` link
// when it runs from the version `current` names, else unchanged.
std::filesystem::path through_current_link(const std::filesystem::path& executable);

// Points `current` at the version folder `name` in one rename of a new link
// over it, after the file system has written the new folder out: at every
// moment `current` names the old version or the new one, on any file system
// with symbolic links. On an error `current` still names the old version.
Status switch_current_version(const ProgramTree& tree, const std::string& name);

// What an interrupted update or an earlier version left in the tree: every
// version folder but the current one, half-unpacked folders and a link not
// yet renamed. Names the updater does not make are left alone.
void remove_leftovers(const ProgramTree& tree);

// The hidden name a version is unpacked under before it is whole.
std::string partial_folder_name(const std::string& version);

}  // namespace vemra::os
