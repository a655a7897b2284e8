#pragma once

#include <filesystem>
#include <string>

#include "os/result.hpp"

namespace vemra::desktop::update {

// What the program does once a verified package is installed.
enum class AfterInstall {
  answer,    // the new tree is in place: the page restarts the program
  exit_now,  // an installer runs on its own: the program ends with 0
};

// Whether a package can be installed for `executable` at all, asked before
// anything is downloaded. Linux: only a copy in a program tree of its own.
Status can_install_for(const std::filesystem::path& executable);

// Installs the verified package of `version` for the running executable
// `executable`. Linux: only a copy installed in a program tree of its own
// (os/program_tree.hpp) is updated, and nothing outside that tree changes.
// The package is a .tar.gz of one version folder (bin/ and share/ as the
// build tree lays them out); it is unpacked under a hidden name inside the
// tree, must hold the executable at the same place, takes the version's name
// and is then switched to by one rename of the link `current`. Until that
// rename every start finds the old program, after it the new one; an error
// means the old one still runs next. What an interrupted attempt or the old
// version leaves is removed at the next start (`remove_update_leftovers`).
// Windows: the package is an installer, started detached in passive mode and
// asked to start the program again when it is done.
Result<AfterInstall> install_package(const std::filesystem::path& package,
                                     const std::string& version,
                                     const std::filesystem::path& executable);

// The start-up step of an installed copy: removes what an interrupted update
// or the version before left in its tree. Nothing for any other copy.
void remove_update_leftovers(const std::filesystem::path& executable);

}  // namespace vemra::desktop::update
