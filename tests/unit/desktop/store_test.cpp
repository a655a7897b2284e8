#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>

#include "context/app_context.hpp"
#include "desktop/page_observer.hpp"
#include "desktop/services/services.hpp"
#include "desktop/services/store_file.hpp"
#include "os/atomic_file.hpp"
#include "os/atomic_file_names.hpp"
#include "support/captured_stderr.hpp"
#include "support/eventually.hpp"
#include "support/fake_desktop.hpp"
#include "support/files.hpp"
#include "support/row_name.hpp"
#include "support/user_data.hpp"

namespace vemra::desktop::services {
namespace {

using vemra::testing::read_text;
using vemra::testing::TempFolder;
using vemra::testing::write_text;

struct PathCase {
  const char* label;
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
const std::string kTemporaryName = os::temporary_file_of("session.dat", 12, 3).filename().string();

INSTANTIATE_TEST_SUITE_P(
    Bridge, StoreNames,
    ::testing::Values(
        PathCase{"plain name", "session.dat", true}, PathCase{"hidden name", ".hidden", true},
        PathCase{"dots before the extension", "...dat", true},
        PathCase{"longest name", kLongestName.c_str(), true},
        PathCase{"name over the longest", kTooLongName.c_str(), false},
        PathCase{"dot slash before", "./dup.dat", false},
        PathCase{"temporary file of a save", kTemporaryName.c_str(), false},
        PathCase{"like a temporary file", "a.tmp-x-1", true},
        PathCase{"temporary prefix alone", "a.tmp-", true},
        PathCase{"hidden temporary look", ".tmp-1-2", true}, PathCase{"slash", "a/b.json", false},
        PathCase{"backslash", "a\\b.json", false}, PathCase{"stream", "session.dat:stream", false},
        PathCase{"drive", "C:session.dat", false}, PathCase{"dot", ".", false},
        PathCase{"dot dot", "..", false}, PathCase{"empty", "", false},
        PathCase{"absolute path", "/etc/passwd", false},
        PathCase{"climbing path", "../other/session.dat", false},
        PathCase{"trailing slash", "a/", false}),
    [](const ::testing::TestParamInfo<PathCase>& info) {
      return vemra::testing::test_name(info.param.label);
    });

TEST(StoreFile, MissingFileIsAnEmptyStore) {
  TempFolder dir;
  auto read = read_store_file(dir.path() / "queue.dat");
  ASSERT_TRUE(read);
  EXPECT_EQ(read.value().document, Json::object());
  EXPECT_FALSE(read.value().moved_aside);
}

// An object holding arrays `depth` levels deep in all.
std::string nested_document(int depth) {
  return "{\"k\": " + std::string(static_cast<std::size_t>(depth - 1), '[') +
         std::string(static_cast<std::size_t>(depth - 1), ']') + "}";
}

struct ReadCase {
  const char* what;
  std::string content;
  bool kept;
};

class StoreDocument : public ::testing::TestWithParam<ReadCase> {};

// What a page may send nests at most 127 deep; anything deeper would overflow
// the stack when it is parsed, copied or saved, so it is treated as corrupt.
TEST_P(StoreDocument, ThatCannotBeKeptIsMovedAsideNeverDeleted) {
  const ReadCase& c = GetParam();
  TempFolder dir;
  write_text(dir.path() / "session.dat", c.content);
  vemra::testing::CapturedStderr stderr_text;
  auto read = read_store_file(dir.path() / "session.dat");
  const std::string said = stderr_text.text();
  ASSERT_TRUE(read) << c.what << ": " << read.error().message;
  if (c.kept) {
    EXPECT_EQ(read.value().document, Json::parse(c.content)) << c.what;
    EXPECT_FALSE(read.value().moved_aside) << c.what;
    EXPECT_EQ(said, "") << c.what;
    return;
  }
  EXPECT_EQ(read.value().document, Json::object()) << c.what;
  ASSERT_TRUE(read.value().moved_aside) << c.what;
  EXPECT_EQ(read_text(*read.value().moved_aside), c.content) << c.what;
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "session.dat")) << c.what;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << c.what << ": " << said;
  EXPECT_NE(said.find(read.value().moved_aside->string()), std::string::npos)
      << c.what << ": " << said;
}

const std::string kDeepString = "{\"k\": \"" + std::string(200, '[') + "\"}";

const ReadCase kReadCases[] = {
    {"an object saved indented by an earlier version", "{\n  \"a\": {\n    \"b\": 1\n  }\n}\n",
     true},
    {"127 levels, as deep as a page may send", nested_document(127), true},
    {"brackets inside a string", kDeepString, true},
    {"a cut document", "{\"a\": ", false},
    {"an empty file", "", false},
    {"an array", "[1,2]", false},
    {"a string", "\"text\"", false},
    {"bytes that are not UTF-8", "\xff\xfe", false},
    {"128 levels", nested_document(128), false},
    {"50,000 levels", nested_document(50000), false},
};

INSTANTIATE_TEST_SUITE_P(StoreFile, StoreDocument, ::testing::ValuesIn(kReadCases),
                         [](const ::testing::TestParamInfo<ReadCase>& info) {
                           return vemra::testing::test_name(info.param.what);
                         });

TEST(StoreFile, SavedCompactWithALineBreak) {
  EXPECT_EQ(store_file_text(Json::parse(R"({"a": {"b": [1, "é"]}, "c": null})")),
            "{\"a\":{\"b\":[1,\"é\"]},\"c\":null}\n");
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

// Holds the reads of one file name on the store's writer thread until the
// test lets them go; every other read goes straight to the real file.
class ReadGate {
 public:
  void hold(std::string name) { held_ = std::move(name); }
  void release() { open_.set_value(); }
  bool holding() const { return holding_; }

  Result<StoreFileRead> read(const std::filesystem::path& path) {
    if (path.filename() == held_) {
      holding_ = true;
      // Bounded, so that a read made on the calling thread fails the test instead of hanging it.
      opened_.wait_for(std::chrono::seconds(30));
    }
    return read_store_file(path);
  }

 private:
  std::string held_;
  std::promise<void> open_;
  std::shared_future<void> opened_ = open_.get_future().share();
  std::atomic<bool> holding_ = false;
};

using Answer = std::shared_future<std::pair<bool, Json>>;

// Calls the store service as the page would, on this thread as the main
// loop, running the work the service posts to it while an answer is awaited.
class StoreServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context::AppContext context;
    context.identifier = data_.identifier();
    ASSERT_TRUE(service_->initialize(app_, context));
  }

  // The answer comes later: from the writer thread or the main loop.
  Answer send(const std::string& command, Json args) {
    auto answer = std::make_shared<std::promise<std::pair<bool, Json>>>();
    Answer future = answer->get_future().share();
    CommandCall c("plugin:store|" + command, std::move(args), app_, "panel",
                  [answer](bool ok, const Json& value) {
                    answer->set_value({ok, value});
                  });
    EXPECT_TRUE(service_->handle(command, c));
    return future;
  }

  std::pair<bool, Json> wait(const Answer& answer) {
    EXPECT_TRUE(vemra::testing::eventually(
        [&] {
          app_->run_posted();
          return answered(answer);
        },
        std::chrono::seconds(10), std::chrono::milliseconds(1)))
        << "no answer";
    return answered(answer) ? answer.get() : std::pair<bool, Json>{false, "no answer"};
  }

  static bool answered(const Answer& answer) {
    return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  }

  std::pair<bool, Json> call(const std::string& command, Json args) {
    return wait(send(command, std::move(args)));
  }

  void close(const Json& rid) {
    EXPECT_TRUE(dynamic_cast<ResourceOwner&>(*service_).close_resource(rid.get<std::uint64_t>()));
  }

  // Sends a load of a file whose read is held: the writer waits behind it.
  Answer hold_the_writer() {
    gate_.hold("held.dat");
    Answer load = send("load", {{"path", "held.dat"}});
    EXPECT_TRUE(vemra::testing::eventually([&] { return gate_.holding(); })) << "never read";
    return load;
  }

  std::filesystem::path file(const std::string& name) { return data_.folder() / name; }

  testing::PrivateUserData data_;
  std::shared_ptr<vemra::testing::FakeApp> app_ = std::make_shared<vemra::testing::FakeApp>();
  ReadGate gate_;
  std::unique_ptr<Service> service_ =
      make_store_service([this](const std::filesystem::path& path) { return gate_.read(path); });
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
    CommandCall c("plugin:store|save", Json{{"rid", rid}}, app_, "panel",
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

// The page keeps working while a store file is read: the read runs on the
// writer, and every load of that name asked meanwhile gets the one store.
TEST_F(StoreServiceTest, ASlowReadLeavesTheMainLoopFreeAndGivesOneStore) {
  Json open = call("load", {{"path", "open.dat"}}).second;
  Answer first = hold_the_writer();
  Answer second = send("load", {{"path", "held.dat"}});

  EXPECT_TRUE(call("set", {{"rid", open}, {"key", "k"}, {"value", 1}}).first);
  EXPECT_EQ(call("get", {{"rid", open}, {"key", "k"}}).second, Json::parse("[1, true]"));
  EXPECT_EQ(call("get_store", {{"path", "held.dat"}}).second, nullptr);
  EXPECT_FALSE(answered(first) || answered(second));

  gate_.release();
  auto [ok, rid] = wait(first);
  ASSERT_TRUE(ok) << rid;
  EXPECT_EQ(wait(second).second, rid);
  EXPECT_EQ(call("load", {{"path", "held.dat"}}).second, rid);
  EXPECT_EQ(call("get_store", {{"path", "held.dat"}}).second, rid);
}

TEST_F(StoreServiceTest, ALoadReadsWhatTheSavesQueuedBeforeItWrote) {
  Json rid = call("load", {{"path", "queue.dat"}}).second;
  call("set", {{"rid", rid}, {"key", "k"}, {"value", "saved"}});
  Answer held = hold_the_writer();
  Answer saved = send("save", {{"rid", rid}});
  close(rid);
  Answer again = send("load", {{"path", "queue.dat"}});
  gate_.release();
  EXPECT_TRUE(wait(held).first);
  EXPECT_TRUE(wait(saved).first);
  Json reopened = wait(again).second;
  EXPECT_NE(reopened, rid);
  EXPECT_EQ(call("get", {{"rid", reopened}, {"key", "k"}}).second,
            Json::parse(R"(["saved", true])"));
}

TEST_F(StoreServiceTest, ReloadReadsTheFileOnceTheQueuedSavesHaveLanded) {
  Json rid = call("load", {{"path", "queue.dat"}}).second;
  Json other = call("load", {{"path", "other.dat"}}).second;
  call("set", {{"rid", rid}, {"key", "k"}, {"value", "saved"}});
  Answer held = hold_the_writer();
  Answer saved = send("save", {{"rid", rid}});
  call("set", {{"rid", rid}, {"key", "k"}, {"value", "not saved"}});
  Answer reloaded = send("reload", {{"rid", rid}});
  // A store closed while its file is read again is not brought back.
  Answer closed = send("reload", {{"rid", other}});
  close(other);
  gate_.release();
  EXPECT_TRUE(wait(held).first && wait(saved).first);
  EXPECT_EQ(wait(reloaded), (std::pair<bool, Json>{true, nullptr}));
  EXPECT_EQ(call("get", {{"rid", rid}, {"key", "k"}}).second, Json::parse(R"(["saved", true])"));
  EXPECT_EQ(wait(closed),
            (std::pair<bool, Json>{false, "store resource id " + other.dump() + " not found"}));
  EXPECT_EQ(call("get_store", {{"path", "other.dat"}}).second, nullptr);
}

// Calls on a store sent while it is being reloaded, without waiting for the
// reload, run after it in their order: nothing they write is replaced by the
// file's older contents, and what they read is the reloaded store.
TEST_F(StoreServiceTest, CallsSentDuringAReloadRunAfterItInOrder) {
  write_text(file("held.dat"), R"({"k": "in the file"})");
  Json rid = call("load", {{"path", "held.dat"}}).second;
  gate_.hold("held.dat");
  Answer reloaded = send("reload", {{"rid", rid}});
  ASSERT_TRUE(vemra::testing::eventually([&] { return gate_.holding(); }));
  Answer read_first = send("get", {{"rid", rid}, {"key", "k"}});
  Answer written = send("set", {{"rid", rid}, {"key", "n"}, {"value", "sent during the reload"}});
  Answer saved = send("save", {{"rid", rid}});
  Answer again = send("reload", {{"rid", rid}});
  Answer read_last = send("get", {{"rid", rid}, {"key", "n"}});
  app_->run_posted();
  EXPECT_FALSE(answered(read_first) || answered(written) || answered(saved));
  gate_.release();
  EXPECT_EQ(wait(reloaded), (std::pair<bool, Json>{true, nullptr}));
  EXPECT_EQ(wait(read_first).second, Json::parse(R"(["in the file", true])"));
  EXPECT_TRUE(wait(written).first && wait(saved).first && wait(again).first);
  EXPECT_EQ(wait(read_last).second, Json::parse(R"(["sent during the reload", true])"));
  EXPECT_EQ(Json::parse(read_text(file("held.dat"))),
            Json::parse(R"({"k": "in the file", "n": "sent during the reload"})"));
}

// The file of a page's store nested far deeper than a page may send: the
// store opens empty and takes the page's writes and saves.
TEST_F(StoreServiceTest, ADeeplyNestedFileOpensEmptyAndIsSavedAgain) {
  write_text(file("queue.dat"), nested_document(50000));
  vemra::testing::CapturedStderr stderr_text;
  Json rid = call("load", {{"path", "queue.dat"}}).second;
  EXPECT_EQ(call("length", {{"rid", rid}}).second, 0);
  EXPECT_TRUE(call("set", {{"rid", rid}, {"key", "k"}, {"value", "kept"}}).first);
  EXPECT_TRUE(call("save", {{"rid", rid}}).first);
  EXPECT_NE(stderr_text.text().find("queue.dat"), std::string::npos);
  EXPECT_EQ(read_text(file("queue.dat")), "{\"k\":\"kept\"}\n");
}

// Saves interrupted by a crash, by this process when it had the same id or by
// any process that no longer runs, leave temporary files an open removes.
TEST_F(StoreServiceTest, OpeningAStoreRemovesItsStaleTemporaryFiles) {
  const std::uint64_t no_process = 4194305;  // above every process id there is
  const auto store = file("queue.dat");
  write_text(store, R"({"k": "kept"})");
  const std::vector<std::filesystem::path> stale = {
      os::temporary_file_of(store, os::current_process_id(), 7),
      os::temporary_file_of(store, no_process, 0),
  };
  const std::vector<std::filesystem::path> kept = {
      os::temporary_file_of(file("other.dat"), no_process, 0),
      std::filesystem::path(os::temporary_file_of(store, no_process, 1)) += "x",
      file("queue.dat.bak"),
  };
  for (const auto& path : stale) write_text(path, "{\"k\": ");
  for (const auto& path : kept) write_text(path, "{}");
  Json rid = call("load", {{"path", "queue.dat"}}).second;
  EXPECT_EQ(call("get", {{"rid", rid}, {"key", "k"}}).second, Json::parse(R"(["kept", true])"));
  for (const auto& path : stale) EXPECT_FALSE(std::filesystem::exists(path)) << path;
  for (const auto& path : kept) EXPECT_TRUE(std::filesystem::exists(path)) << path;
}

// A failed read answers every load waiting for it, and the next load reads again.
TEST_F(StoreServiceTest, AFailedLoadAnswersEveryWaitingCallAndIsTriedAgain) {
  std::filesystem::create_directories(file("queue.dat"));
  Answer first = send("load", {{"path", "queue.dat"}});
  Answer second = send("load", {{"path", "queue.dat"}});
  auto [ok, error] = wait(first);
  EXPECT_FALSE(ok);
  EXPECT_EQ(wait(second), (std::pair<bool, Json>{false, error}));
  std::filesystem::remove(file("queue.dat"));
  EXPECT_TRUE(call("load", {{"path", "queue.dat"}}).first);
}

}  // namespace
}  // namespace vemra::desktop::services
