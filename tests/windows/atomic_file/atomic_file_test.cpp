// Replacing a file's content on Windows (under Wine).
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "os/atomic_file.hpp"

namespace vemra::os {
namespace {

namespace fs = std::filesystem;

// Read in binary so the bytes compare exactly, with no newline translation.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(AtomicFile, CreatesThenReplacesAndLeavesNoTemporaryFile) {
  // The process id in the folder name keeps concurrent runs apart.
  fs::path dir =
      fs::temp_directory_path() / ("vemra-atomic-" + std::to_string(GetCurrentProcessId()));
  fs::create_directories(dir);
  fs::path file = dir / "session.dat";
  ASSERT_TRUE(replace_file_atomically(file, "{\"a\": 1}\n"));
  EXPECT_EQ(read_text(file), "{\"a\": 1}\n");
  // A much larger content checks that replacing works when the new file outgrows the old.
  std::string big(200000, 'x');
  ASSERT_TRUE(replace_file_atomically(file, big));
  EXPECT_EQ(read_text(file), big);
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir)) ++entries;
  // Only the target file may remain, so no temporary file is left after two replacements.
  EXPECT_EQ(entries, 1);
  // A target in a folder that does not exist must report failure.
  EXPECT_FALSE(replace_file_atomically(dir / "missing-folder" / "x.dat", "x"));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vemra::os
