// The Windows install step: the downloaded installer started detached in
// passive mode, asked to start the program again, and the program told to end.

#include <gtest/gtest.h>
#include <windows.h>

#include "support/eventually.hpp"
#include "support/files.hpp"
#include "update/package_install.hpp"

namespace vemra::desktop::update {
namespace {

namespace fs = std::filesystem;

fs::path own_folder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return fs::path(path).parent_path();
}

TEST(WindowsInstallStep, StartsTheInstallerInPassiveModeAndAsksToEndTheProgram) {
  testing::TempFolder folder("vemra-installer");
  // A folder with a blank in its name, as a user's temporary folder may have.
  const fs::path downloads = folder.path() / "Update downloads";
  fs::create_directories(downloads);
  const fs::path installer = downloads / "vemra-tandem-0.4.3-setup.exe";
  fs::copy_file(own_folder() / "recording_installer.exe", installer);

  auto installed = install_package(installer, "0.4.3", folder.path() / "bin/vemra-tandem.exe");
  ASSERT_TRUE(installed) << installed.error().message;
  EXPECT_EQ(installed.value(), AfterInstall::exit_now);

  const fs::path record = installer.string() + ".args";
  ASSERT_TRUE(testing::eventually([&] { return fs::exists(record); }, std::chrono::seconds(30)))
      << "the installer did not run";
  EXPECT_EQ(testing::read_text(record), "/passive\n/relaunch\n");
}

TEST(WindowsInstallStep, AnInstallerThatCannotStartIsAnError) {
  testing::TempFolder folder("vemra-installer");
  testing::write_text(folder.path() / "not-a-program.exe", "MZ but nothing else");
  for (const fs::path& installer :
       {folder.path() / "missing.exe", folder.path() / "not-a-program.exe"}) {
    auto installed = install_package(installer, "0.4.3", folder.path() / "vemra-tandem.exe");
    EXPECT_FALSE(installed) << installer.string();
  }
}

}  // namespace
}  // namespace vemra::desktop::update
