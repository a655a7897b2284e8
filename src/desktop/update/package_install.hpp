#pragma once

#include <filesystem>

#include "os/result.hpp"

namespace vemra::desktop::update {

// What the program does once a verified package is installed.
enum class AfterInstall {
  answer,    // the new tree is in place: the page restarts the program
  exit_now,  // an installer runs on its own: the program ends with 0
};

// Installs a verified package for the running executable `executable`.
// Linux: the package is a .tar.gz of the install tree (bin/ and share/ as
// `cmake --install` lays them out); it is unpacked beside the installed tree,
// must hold the executable at the same place, and then takes the installed
// tree's place in one exchange; the old tree is removed after. Windows: the
// package is an installer, started detached in passive mode and asked to
// start the program again when it is done.
Result<AfterInstall> install_package(const std::filesystem::path& package,
                                     const std::filesystem::path& executable);

}  // namespace vemra::desktop::update
