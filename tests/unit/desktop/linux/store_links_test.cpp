// Store files and the links a name may be in the data folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "desktop/services/store_file.hpp"
#include "support/files.hpp"
#include "support/row_name.hpp"

namespace vemra::desktop::services {
namespace {

namespace fs = std::filesystem;
using vemra::testing::read_text;
using vemra::testing::TempFolder;
using vemra::testing::write_text;

struct LinkCase {
  const char* name;
  const char* target_content;
};

class StoreFileLink : public ::testing::TestWithParam<LinkCase> {};

// Whatever the link points to, it is neither read nor moved, and its target is unchanged.
TEST_P(StoreFileLink, InTheDataFolderIsRefusedNotFollowedNorMoved) {
  const LinkCase& c = GetParam();
  TempFolder outside;
  TempFolder data;
  write_text(outside.path() / "target", c.target_content);
  fs::create_symlink(outside.path() / "target", data.path() / "session.dat");
  auto read = read_store_file(data.path() / "session.dat");
  ASSERT_FALSE(read) << c.name;
  EXPECT_NE(read.error().message.find("is a link"), std::string::npos) << read.error().message;
  EXPECT_TRUE(fs::is_symlink(data.path() / "session.dat")) << c.name;
  EXPECT_EQ(read_text(outside.path() / "target"), c.target_content) << c.name;
  EXPECT_EQ(std::distance(fs::directory_iterator(data.path()), fs::directory_iterator()), 1)
      << c.name;
}

INSTANTIATE_TEST_SUITE_P(StoreFile, StoreFileLink,
                         ::testing::Values(LinkCase{"a document", R"({"secret": 1})"},
                                           LinkCase{"an unparsable file", "not json"}),
                         vemra::testing::RowName{});

TEST(StoreFile, ANamedPipeInTheFilesPlaceIsAnErrorNotAWait) {
  TempFolder data;
  ASSERT_EQ(::mkfifo((data.path() / "queue.dat").c_str(), 0600), 0);
  auto read = read_store_file(data.path() / "queue.dat");
  ASSERT_FALSE(read);
  EXPECT_NE(read.error().message.find("not a regular file"), std::string::npos);
}

}  // namespace
}  // namespace vemra::desktop::services
