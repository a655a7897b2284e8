// The shell services as the page uses them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>

#include "integration/desktop/bridge/harness.hpp"
#include "support/row_name.hpp"

namespace bridge_test {
namespace {

namespace fs = std::filesystem;

// Reads a whole file as text; when the file cannot be opened nothing is inserted and the result is
// empty, which the polling loops below rely on while a recorder file is not yet written.
std::string read_text(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

fs::path store_dir() {
  // Store files live in the folder com.vemra.tandem under the test's XDG_DATA_HOME.
  return environment().data_home / "com.vemra.tandem";
}

TEST(StoreService, PageOperationsReachTheFile) {
  Shell& shell = Shell::get();
  Json answer = shell.run(R"JS(
    const b = bridge;
    const [rid, again] = await Promise.all([b.invoke("plugin:store|load", {path: "queue.dat"}),
                                            b.invoke("plugin:store|load", {path: "queue.dat"})]);
    await b.invoke("plugin:store|set", {rid, key: "pending_timer_session", value: {localId: "a1", n: 2}});
    await b.invoke("plugin:store|set", {rid, key: "other", value: "x"});
    const read = await b.invoke("plugin:store|get", {rid, key: "pending_timer_session"});
    const absent = await b.invoke("plugin:store|get", {rid, key: "nothing"});
    const deleted = await b.invoke("plugin:store|delete", {rid, key: "other"});
    const deletedAgain = await b.invoke("plugin:store|delete", {rid, key: "other"});
    await b.invoke("plugin:store|save", {rid});
    return {same: rid === again, read, absent, deleted, deletedAgain};
  )JS");
  ASSERT_TRUE(answer["ok"]) << answer.dump();
  const Json& v = answer["value"];
  EXPECT_TRUE(v["same"]);
  // get answers a [value, found] pair, [value, true] when the key is present and [null, false]
  // when absent; delete answers whether the key was there, so the second delete answers false.
  EXPECT_EQ(v["read"], Json::parse(R"([{"localId":"a1","n":2},true])"));
  EXPECT_EQ(v["absent"], Json::parse("[null,false]"));
  EXPECT_TRUE(v["deleted"]);
  EXPECT_FALSE(v["deletedAgain"]);
  // After save the file holds only the key that was not deleted.
  Json on_disk = Json::parse(read_text(store_dir() / "queue.dat"));
  EXPECT_EQ(on_disk, Json::parse(R"({"pending_timer_session":{"localId":"a1","n":2}})"));
}

TEST(StoreService, CorruptFileIsKeptAsideAndTheStoreOpensEmpty) {
  Shell& shell = Shell::get();
  fs::create_directories(store_dir());
  // The file is cut off in the middle of a value, so it cannot be parsed.
  std::ofstream(store_dir() / "demo-hint.dat") << "{\"demo_hint_shown\": tr";
  Json answer = shell.run(R"JS(
    const b = bridge;
    const rid = await b.invoke("plugin:store|load", {path: "demo-hint.dat"});
    return await b.invoke("plugin:store|length", {rid});
  )JS");
  ASSERT_TRUE(answer["ok"]) << answer.dump();
  EXPECT_EQ(answer["value"], 0);
  int kept = 0;
  for (const auto& entry : fs::directory_iterator(store_dir())) {
    // rfind with position 0 is a prefix test. Exactly one file must carry the ".corrupt-" name
    // with any suffix, and it must keep the original bytes.
    if (entry.path().filename().string().rfind("demo-hint.dat.corrupt-", 0) == 0) {
      ++kept;
      EXPECT_EQ(read_text(entry.path()), "{\"demo_hint_shown\": tr");
    }
  }
  EXPECT_EQ(kept, 1);
}

struct OutsideNameCase {
  const char* name;
  const char* path;
};

class StoreNameOutside : public ::testing::TestWithParam<OutsideNameCase> {};

TEST_P(StoreNameOutside, TheDataFolderIsRefused) {
  const char* name = GetParam().path;
  // Both names would point outside the store folder, one by climbing with "..", one by being
  // absolute, and load must fail for each.
  Json answer = Shell::get().invoke("plugin:store|load", Json{{"path", name}});
  EXPECT_FALSE(answer["ok"]) << name;
}

INSTANTIATE_TEST_SUITE_P(StoreService, StoreNameOutside,
                         ::testing::Values(OutsideNameCase{"climbing name", "../escape.dat"},
                                           OutsideNameCase{"absolute name", "/tmp/escape.dat"}),
                         vemra::testing::RowName{});

TEST(NotificationService, ThePagesNoticeReachesTheNotificationServer) {
  Shell& shell = Shell::get();
  shell.reload();
  Json answer = shell.run(R"JS(
    const b = bridge;
    const before = await b.invoke("plugin:notification|is_permission_granted");
    const pageBefore = Notification.permission;
    const request = await b.invoke("plugin:notification|request_permission");
    const after = await b.invoke("plugin:notification|is_permission_granted");
    await b.invoke("plugin:notification|notify", {options: {title: "Apontamento salvo", body: "Você trabalhou 00:03:10"}});
    new Notification("Segunda notícia", {body: "pelo objeto da página"});
    return {before, pageBefore, request, after, pageAfter: Notification.permission};
  )JS");
  ASSERT_TRUE(answer["ok"]) << answer.dump();
  // Before the request, the bridge says false and the page's Notification.permission says
  // "denied"; after the request is granted, both say yes.
  EXPECT_EQ(answer["value"],
            Json::parse(R"({"before":false,"pageBefore":"denied","request":"granted",
      "after":true,"pageAfter":"granted"})"));
  // Waits for the notice sent through the page's Notification object, then looks for all three
  // texts in the recorder's string "..." form.
  EXPECT_TRUE(wait_until([] {
    std::string calls = read_text(environment().notify_calls);
    return calls.find("pelo objeto da página") != std::string::npos;
  })) << read_text(environment().notify_calls);
  std::string calls = read_text(environment().notify_calls);
  EXPECT_NE(calls.find("string \"Apontamento salvo\""), std::string::npos) << calls;
  EXPECT_NE(calls.find("string \"Você trabalhou 00:03:10\""), std::string::npos) << calls;
  EXPECT_NE(calls.find("string \"Segunda notícia\""), std::string::npos) << calls;
}

TEST(AutostartService, EntryAppearsAndDisappearsOnDisk) {
  Shell& shell = Shell::get();
  fs::path entry = environment().config_home / "autostart" / "vemra-tandem.desktop";
  ASSERT_TRUE(shell.invoke("plugin:autostart|enable")["ok"]);
  ASSERT_TRUE(fs::exists(entry));
  std::string text = read_text(entry);
  // /proc/self/exe resolves to the running test binary; the entry must run it quoted, on a line of
  // its own.
  std::string exe = fs::read_symlink("/proc/self/exe").string();
  EXPECT_NE(text.find("Exec=\"" + exe + "\"\n"), std::string::npos) << text;
  EXPECT_EQ(shell.invoke("plugin:autostart|is_enabled")["value"], true);
  ASSERT_TRUE(shell.invoke("plugin:autostart|disable")["ok"]);
  EXPECT_EQ(shell.invoke("plugin:autostart|is_enabled")["value"], false);
  EXPECT_FALSE(fs::exists(entry));
  // A disable that no enable follows removes the entry by itself.
  ASSERT_TRUE(shell.invoke("plugin:autostart|enable")["ok"]);
  ASSERT_TRUE(shell.invoke("plugin:autostart|disable")["ok"]);
  // The removal is only waited for here, not expected by the time disable answers.
  EXPECT_TRUE(wait_until([&] { return !fs::exists(entry); })) << "the entry is still there";
}

// The inode and nanosecond mtime of a file; equal values mean it was neither replaced nor
// rewritten. A missing file gives {0, 0}.
struct FileIdentity {
  ino_t inode = 0;
  std::int64_t mtime_ns = 0;
  bool operator==(const FileIdentity&) const = default;
};

FileIdentity identity_of(const fs::path& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return {};
  // E.g. tv_sec 2 and tv_nsec 5 give 2000000005.
  return {info.st_ino, std::int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec};
}

// What the entry holds before a renewal.
enum class Before { what_it_says, another_executable, no_entry };

struct RenewalCase {
  const char* name;
  Before before;
  bool rewritten;
};

class AutostartRenewal : public ::testing::TestWithParam<RenewalCase> {};

// The page renews the entry with a disable and, once that is answered, an
// enable: the entry is there all along and is written only when it says
// something else.
TEST_P(AutostartRenewal, KeepsTheEntryAndWritesOnlyWhatChanged) {
  const RenewalCase& c = GetParam();
  Shell& shell = Shell::get();
  fs::path entry = environment().config_home / "autostart" / "vemra-tandem.desktop";
  ASSERT_TRUE(shell.invoke("plugin:autostart|enable")["ok"]);
  // What enable writes for this executable; after the renewal the entry must hold this text again.
  const std::string current = read_text(entry);
  if (c.before == Before::another_executable) {
    std::ofstream(entry, std::ios::trunc) << "[Desktop Entry]\nExec=/old\n";
  } else if (c.before == Before::no_entry) {
    fs::remove(entry);
  }
  // Taken after the change to the entry is staged; for no_entry this is {0, 0}.
  const FileIdentity before = identity_of(entry);
  ASSERT_TRUE(shell.invoke("plugin:autostart|disable")["ok"]) << c.name;
  if (c.before != Before::no_entry) {
    EXPECT_TRUE(fs::exists(entry)) << c.name << ": no entry between disable and enable";
  }
  ASSERT_TRUE(shell.invoke("plugin:autostart|enable")["ok"]) << c.name;
  // Pumps the loop so any removal still pending after the disable would show before the checks.
  pump(std::chrono::milliseconds(100));
  EXPECT_EQ(read_text(entry), current) << c.name;
  // A rewrite must change the identity; when the entry already said the right thing, inode and
  // mtime must stay the same.
  EXPECT_EQ(identity_of(entry) == before, !c.rewritten) << c.name;
  EXPECT_EQ(shell.invoke("plugin:autostart|is_enabled")["value"], true) << c.name;
}

INSTANTIATE_TEST_SUITE_P(AutostartService, AutostartRenewal,
                         ::testing::Values(RenewalCase{"the entry already says it",
                                                       Before::what_it_says, false},
                                           RenewalCase{"an entry of another executable",
                                                       Before::another_executable, true},
                                           RenewalCase{"no entry", Before::no_entry, true}),
                         vemra::testing::RowName{});

TEST(OpenerService, WebAddressesReachTheDefaultHandler) {
  Shell& shell = Shell::get();
  Json answer =
      shell.invoke("plugin:opener|open_url", Json{{"url", "https://vemra.test/escritorio"}});
  ASSERT_TRUE(answer["ok"]) << answer.dump();
  // A link meant for a new window goes through the opener's page script.
  ASSERT_TRUE(shell.run("document.getElementById('external').click(); return null;")["ok"]);
  EXPECT_TRUE(wait_until([] {
    return read_text(environment().opened_urls).find("https://example.test/help?x=1") !=
           std::string::npos;
  }));
  std::string opened = read_text(environment().opened_urls);
  EXPECT_NE(opened.find("https://vemra.test/escritorio\n"), std::string::npos) << opened;
  // The view is still on its own page, so the click did not navigate it away.
  EXPECT_STREQ(webkit_web_view_get_uri(shell.view()), "tandem://localhost/index.html");
}

}  // namespace
}  // namespace bridge_test
