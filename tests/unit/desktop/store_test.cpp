#include <gtest/gtest.h>

#include <future>

#include "context/app_context.hpp"
#include "desktop/services/services.hpp"
#include "desktop/services/store_file.hpp"
#include "os/atomic_file.hpp"
#include "support/files.hpp"
#include "support/user_data.hpp"

namespace vemra::desktop::services {
namespace {

using vemra::testing::read_text;
using vemra::testing::TempFolder;
using vemra::testing::write_text;

struct PathCase {
  const char* name;
  bool ok;
};

class StoreNames : public ::testing::TestWithParam<PathCase> {};

// One spelling per file: every other way to write a name is refused, so one
// file never gets two open stores.
TEST_P(StoreNames, AreOnePlainFileNameInTheDataFolder) {
  auto path = store_file_path("/data/com.vemra.tandem", GetParam().name);
  EXPECT_EQ(path.ok(), GetParam().ok) << GetParam().name;
  if (path) {
    EXPECT_EQ(path.value(), std::filesystem::path("/data/com.vemra.tandem") / GetParam().name);
  }
}

const std::string kLongestName(os::MAX_REPLACED_FILE_NAME_BYTES, 'n');
const std::string kTooLongName = kLongestName + "n";

INSTANTIATE_TEST_SUITE_P(
    Bridge, StoreNames,
    ::testing::Values(PathCase{"session.dat", true}, PathCase{".hidden", true},
                      PathCase{"...dat", true}, PathCase{kLongestName.c_str(), true},
                      PathCase{kTooLongName.c_str(), false}, PathCase{"./dup.dat", false},
                      PathCase{"a/b.json", false}, PathCase{"a\\b.json", false},
                      PathCase{"session.dat:stream", false}, PathCase{"C:session.dat", false},
                      PathCase{".", false}, PathCase{"..", false}, PathCase{"", false},
                      PathCase{"/etc/passwd", false}, PathCase{"../other/session.dat", false},
                      PathCase{"a/", false}));

TEST(StoreFile, MissingFileIsAnEmptyStore) {
  TempFolder dir;
  auto read = read_store_file(dir.path() / "queue.dat");
  ASSERT_TRUE(read);
  EXPECT_EQ(read.value().document, Json::object());
  EXPECT_FALSE(read.value().moved_aside);
}

TEST(StoreFile, UnreadableDocumentsAreMovedAsideNeverDeleted) {
  for (const char* content : {"{\"a\": ", "", "[1,2]", "\"text\"", "\xff\xfe"}) {
    TempFolder dir;
    write_text(dir.path() / "session.dat", content);
    auto read = read_store_file(dir.path() / "session.dat");
    ASSERT_TRUE(read) << content;
    EXPECT_EQ(read.value().document, Json::object());
    ASSERT_TRUE(read.value().moved_aside);
    EXPECT_EQ(read_text(*read.value().moved_aside), content);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "session.dat"));
  }
}

TEST(StoreFile, SecondCorruptFileGetsItsOwnName) {
  TempFolder dir;
  write_text(dir.path() / "q.dat", "x");
  auto first = read_store_file(dir.path() / "q.dat");
  write_text(dir.path() / "q.dat", "y");
  auto second = read_store_file(dir.path() / "q.dat");
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first.value().moved_aside, *second.value().moved_aside);
  EXPECT_EQ(read_text(*first.value().moved_aside), "x");
  EXPECT_EQ(read_text(*second.value().moved_aside), "y");
}

// Calls the store service as the page would, waiting for answers given on
// the writer thread.
class StoreServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context::AppContext context;
    context.identifier = data_.identifier();
    ASSERT_TRUE(service_->initialize(nullptr, context));
  }

  std::pair<bool, Json> call(const std::string& command, Json args) {
    auto answer = std::make_shared<std::promise<std::pair<bool, Json>>>();
    auto future = answer->get_future();
    CommandCall c("plugin:store|" + command, std::move(args), nullptr, "panel",
                  [answer](bool ok, const Json& value) {
                    answer->set_value({ok, value});
                  });
    EXPECT_TRUE(service_->handle(command, c));
    return future.get();
  }

  std::filesystem::path file(const std::string& name) { return data_.folder() / name; }

  testing::PrivateUserData data_;
  std::unique_ptr<Service> service_ = make_store_service();
};

TEST_F(StoreServiceTest, OneOpenPerNameSharedByEveryCaller) {
  write_text(file("session.dat"), R"({"k": "stored"})");
  Json rid = call("load", {{"path", "session.dat"}}).second;
  EXPECT_EQ(call("load", {{"path", "session.dat"}}).second, rid);
  EXPECT_EQ(call("get_store", {{"path", "session.dat"}}).second, rid);
  EXPECT_EQ(call("get_store", {{"path", "never.dat"}}).second, nullptr);
  EXPECT_EQ(call("get", {{"rid", rid}, {"key", "k"}}).second, Json::parse(R"(["stored", true])"));
  call("set", {{"rid", rid}, {"key", "n"}, {"value", 1}});
  EXPECT_EQ(call("keys", {{"rid", rid}}).second, Json::parse(R"(["k","n"])"));
  EXPECT_EQ(call("entries", {{"rid", rid}}).second, Json::parse(R"([["k","stored"],["n",1]])"));
  EXPECT_EQ(read_text(file("session.dat")), R"({"k": "stored"})");  // nothing saved yet
  ASSERT_TRUE(call("save", {{"rid", rid}}).first);
  EXPECT_EQ(Json::parse(read_text(file("session.dat"))), Json::parse(R"({"k":"stored","n":1})"));
}

TEST_F(StoreServiceTest, SavesLandInOrder) {
  Json rid = call("load", {{"path", "queue.dat"}}).second;
  std::vector<std::future<void>> saves;
  for (int i = 0; i < 20; ++i) {
    call("set", {{"rid", rid}, {"key", "i"}, {"value", i}});
    auto done = std::make_shared<std::promise<void>>();
    saves.push_back(done->get_future());
    CommandCall c("plugin:store|save", Json{{"rid", rid}}, nullptr, "panel",
                  [done](bool, const Json&) { done->set_value(); });
    service_->handle("save", c);
  }
  for (auto& save : saves) save.get();
  EXPECT_EQ(Json::parse(read_text(file("queue.dat"))), Json::parse(R"({"i":19})"));
}

TEST_F(StoreServiceTest, BadCallsAreRejected) {
  EXPECT_FALSE(call("get", {{"rid", 999999}, {"key", "k"}}).first);
  EXPECT_FALSE(call("load", Json::object()).first);
  Json rid = call("load", {{"path", "a.dat"}}).second;
  EXPECT_FALSE(call("set", {{"rid", rid}, {"key", "k"}}).first);  // no value
  EXPECT_FALSE(call("get", {{"rid", "1"}, {"key", "k"}}).first);
}

}  // namespace
}  // namespace vemra::desktop::services
