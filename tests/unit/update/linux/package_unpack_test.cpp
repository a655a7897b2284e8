#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "desktop/update/package_unpack.hpp"
#include "support/files.hpp"
#include "support/linux/child_process.hpp"
#include "support/row_name.hpp"

namespace vemra::desktop::update {
namespace {

namespace fs = std::filesystem;
using testing::read_text;
using testing::run_command;
using testing::write_text;
using vemra::testing::RowName;

// One entry of a hand-made archive.
struct Entry {
  Entry(std::string name, char type = '0', std::string data = {}, std::string link = {},
        unsigned mode = 0644)
      : name(std::move(name)),
        type(type),
        data(std::move(data)),
        link(std::move(link)),
        mode(mode) {}
  std::string name;
  char type;
  std::string data;
  std::string link;
  unsigned mode;
};

// A ustar archive, gzip-compressed, with the entries exactly as given.
void write_archive(const fs::path& path, const std::vector<Entry>& entries,
                   bool end_marker = true) {
  std::string tar;
  for (const Entry& e : entries) {
    char header[512] = {};
    std::snprintf(header, 100, "%s", e.name.c_str());
    std::snprintf(header + 100, 8, "%07o", e.mode);
    std::snprintf(header + 108, 8, "%07o", 0);
    std::snprintf(header + 116, 8, "%07o", 0);
    std::snprintf(header + 124, 12, "%011zo", e.data.size());
    std::snprintf(header + 136, 12, "%011o", 0);
    header[156] = e.type;
    std::snprintf(header + 157, 100, "%s", e.link.c_str());
    std::memcpy(header + 257,
                "ustar\0"
                "00",
                8);
    std::memset(header + 148, ' ', 8);
    unsigned sum = 0;
    for (unsigned char c : header) sum += c;
    std::snprintf(header + 148, 8, "%06o", sum);
    tar.append(header, 512);
    tar += e.data;
    tar.append((512 - e.data.size() % 512) % 512, '\0');
  }
  if (end_marker) tar.append(1024, '\0');
  gzFile out = gzopen(path.c_str(), "wb");
  gzwrite(out, tar.data(), static_cast<unsigned>(tar.size()));
  gzclose(out);
}

// A pax extended header holding `records` (key, value) for the entry after it.
Entry pax(const std::vector<std::pair<std::string, std::string>>& records) {
  std::string data;
  for (const auto& [key, value] : records) {
    const std::string body = " " + key + "=" + value + "\n";
    std::size_t length = body.size() + 1;
    while (std::to_string(length).size() + body.size() != length) ++length;
    data += std::to_string(length) + body;
  }
  return Entry("./PaxHeaders/entry", 'x', data);
}

constexpr UnpackLimits kRoomy{1 << 20, 100};

class Unpacking : public ::testing::Test {
 protected:
  Status unpack(const std::vector<Entry>& entries, UnpackLimits limits = kRoomy) {
    write_archive(archive_, entries);
    return unpack_tar_gz(archive_, target_, limits);
  }

  testing::TempFolder folder_{"vemra-unpack"};
  fs::path archive_ = folder_.path() / "package.tar.gz";
  fs::path target_ = folder_.path() / "tree";
};

TEST_F(Unpacking, WritesFilesFoldersModesAndInsideLinks) {
  auto done = unpack({{"./", '5', "", "", 0755},
                      {"./bin/", '5', "", "", 0755},
                      {"./bin/vemra-tandem", '0', "#!/bin/sh\n", "", 0755},
                      {"./share/vemra-tandem/icons/tray.png", '0', "png", "", 0644},
                      {"./share/current", '2', "", "vemra-tandem/icons"},
                      {"./bin/up", '2', "", "../share/vemra-tandem"}});
  ASSERT_TRUE(done) << done.error().message;
  EXPECT_EQ(read_text(target_ / "bin/vemra-tandem"), "#!/bin/sh\n");
  EXPECT_EQ(fs::status(target_ / "bin/vemra-tandem").permissions() & fs::perms::owner_exec,
            fs::perms::owner_exec);
  EXPECT_EQ(read_text(target_ / "share/vemra-tandem/icons/tray.png"), "png");
  EXPECT_EQ(read_text(target_ / "share/current/tray.png"), "png");
  EXPECT_EQ(fs::read_symlink(target_ / "bin/up"), "../share/vemra-tandem");
}

struct RefusedEntryCase {
  const char* name;
  std::vector<Entry> entries;
  const char* error;
};

class UnpackingRefused : public Unpacking,
                         public ::testing::WithParamInterface<RefusedEntryCase> {};

TEST_P(UnpackingRefused, EntriesThatLeaveTheFolderOrAreNoFiles) {
  const RefusedEntryCase& c = GetParam();
  auto done = unpack(c.entries);
  ASSERT_FALSE(done) << c.name;
  EXPECT_NE(done.error().message.find(c.error), std::string::npos)
      << c.name << ": " << done.error().message;
  EXPECT_FALSE(fs::exists(folder_.path().parent_path() / "evil"));
}

const char* const kLeaves = "leaves the folder";
const char* const kOutside = "points outside";
const char* const kNoFile = "is not a file, folder or link";

const RefusedEntryCase kRefusedEntryCases[] = {
    {"absolute name", {{"/tmp/evil", '0', "x"}}, kLeaves},
    {"climbing name", {{"bin/../../evil", '0', "x"}}, kLeaves},
    {"climbing name alone", {{"..", '5'}}, kLeaves},
    {"absolute link", {{"bin/l", '2', "", "/etc/passwd"}}, kOutside},
    {"link climbing out", {{"bin/l", '2', "", "../../etc"}}, kOutside},
    {"link climbing after it descends",
     {{"a/up", '2', "", ".."}, {"a/l", '2', "", "up/../x"}},
     kOutside},
    {"an entry behind a link", {{"l", '2', "", "."}, {"l/x", '0', "x"}}, "behind a link"},
    {"a file written over a link", {{"l", '2', "", "x"}, {"l", '0', "y"}}, "comes twice"},
    {"hard link", {{"a", '0', "x"}, {"b", '1', "", "a"}}, kNoFile},
    {"character device", {{"dev", '3'}}, kNoFile},
    {"block device", {{"dev", '4'}}, kNoFile},
    {"pipe", {{"fifo", '6'}}, kNoFile},
};

INSTANTIATE_TEST_SUITE_P(Unpacking, UnpackingRefused, ::testing::ValuesIn(kRefusedEntryCases),
                         RowName{});

TEST_F(Unpacking, RefusesDamagedAndOversizedArchives) {
  EXPECT_FALSE(unpack({{"big", '0', std::string(2000, 'x')}}, {1000, 100})) << "over the limit";
  fs::remove_all(target_);

  write_archive(archive_, {{"a", '0', std::string(3000, 'x')}}, false);
  std::string bytes = run_command("zcat '" + archive_.string() + "' | head -c 1500 | gzip");
  write_text(archive_, bytes);
  EXPECT_FALSE(unpack_tar_gz(archive_, target_, kRoomy)) << "truncated";
  fs::remove_all(target_);

  write_text(archive_, "not gzip at all, not tar either");
  EXPECT_FALSE(unpack_tar_gz(archive_, target_, kRoomy)) << "not an archive";
}

struct EntriesCase {
  const char* name;
  std::vector<Entry> entries;
};

class UnpackingNul : public Unpacking, public ::testing::WithParamInterface<EntriesCase> {};

TEST_P(UnpackingNul, RefusesANulInANameOrLinkTargetAndTouchesNothingOutside) {
  const EntriesCase& c = GetParam();
  fs::permissions(folder_.path(), fs::perms::owner_all);
  auto done = unpack(c.entries);
  ASSERT_FALSE(done) << c.name;
  EXPECT_NE(done.error().message.find("holds a NUL"), std::string::npos)
      << c.name << ": " << done.error().message;
  EXPECT_EQ(fs::status(folder_.path()).permissions(), fs::perms::owner_all) << c.name;
  EXPECT_FALSE(fs::exists(fs::symlink_status(target_ / "a/l"))) << c.name;
}

using namespace std::string_literals;

const EntriesCase kNulCases[] = {
    {"a folder named \"..\\0\" with mode 777",
     {pax({{"path", "..\0"s}}), {"d", '5', "", "", 0777}}},
    {"a link to \"../..\\0\"", {pax({{"linkpath", "../..\0"s}}), {"a/l", '2', "", "x"}}},
};

INSTANTIATE_TEST_SUITE_P(Unpacking, UnpackingNul, ::testing::ValuesIn(kNulCases), RowName{});

constexpr UnpackLimits kThree{1 << 20, 3};

TEST_F(Unpacking, TakesAsManyEntriesAsTheBound) {
  EXPECT_TRUE(unpack({{"a", '0'}, {"b", '5'}, {"c", '2', "", "a"}}, kThree));
}

class UnpackingBound : public Unpacking, public ::testing::WithParamInterface<EntriesCase> {};

TEST_P(UnpackingBound, CountsTheEntriesFolderOnTheWayIncluded) {
  const EntriesCase& c = GetParam();
  auto done = unpack(c.entries, kThree);
  ASSERT_FALSE(done) << c.name;
  EXPECT_NE(done.error().message.find("more than 3 entries"), std::string::npos)
      << c.name << ": " << done.error().message;
}

INSTANTIATE_TEST_SUITE_P(
    Unpacking, UnpackingBound,
    ::testing::Values(EntriesCase{"four empty files",
                                  {{"a", '0'}, {"b", '0'}, {"c", '0'}, {"d", '0'}}},
                      EntriesCase{"one file four folders deep", {{"a/b/c/d/e", '0'}}}),
    RowName{});

TEST_F(Unpacking, TheDestinationMustBeNew) {
  fs::create_directories(target_);
  EXPECT_FALSE(unpack({{"a", '0', "x"}}));
}

class UnpackingTarFormat : public Unpacking, public ::testing::WithParamInterface<const char*> {};

TEST_P(UnpackingTarFormat, ReadsWhatTheTarToolWrites) {
  // Long names need GNU's or the pax extension's headers.
  const std::string deep = "share/" + std::string(90, 'd') + "/" + std::string(60, 'f') + ".txt";
  const fs::path source = folder_.path() / "source";
  write_text(source / "bin/vemra-tandem", "program");
  write_text(source / deep, "deep");
  const char* format = GetParam();
  const bool long_names = std::string(format) != "ustar";
  run_command("tar -C '" + source.string() + "' --format=" + format + " -czf '" +
              archive_.string() + "' ./bin" + (long_names ? " ./share" : "") + " 2>&1");
  auto done = unpack_tar_gz(archive_, target_, kRoomy);
  ASSERT_TRUE(done) << format << ": " << done.error().message;
  EXPECT_EQ(read_text(target_ / "bin/vemra-tandem"), "program") << format;
  if (long_names) {
    EXPECT_EQ(read_text(target_ / deep), "deep") << format;
  }
}

INSTANTIATE_TEST_SUITE_P(Unpacking, UnpackingTarFormat, ::testing::Values("gnu", "pax", "ustar"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

}  // namespace
}  // namespace vemra::desktop::update
