// The credential contract against a real Secret Service: gnome-keyring on a
// private D-Bus session bus that this test starts, with its keyring files in a
// temporary folder.

#include <libsecret/secret.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "support/credential_contract.hpp"
#include "support/linux/child_process.hpp"
#include "support/linux/private_bus.hpp"

namespace vemra::testing {
namespace {

// A gnome-keyring daemon on a private bus, plus the session bus address this process had before.
// Between start() and stop() the process's own DBUS_SESSION_BUS_ADDRESS names the private bus, so
// libsecret calls made by the tests reach this daemon and no other.
struct Keyring {
  PrivateBus bus;
  pid_t pid = -1;
  std::optional<std::string> outer_bus;

  // The bus starts first because the home and runtime folders live under bus.dir and the daemon is
  // handed bus.address.
  void start() {
    bus.start();
    const std::string home = bus.dir + "/home";
    const std::string runtime = bus.dir + "/run";
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(runtime);
    // The XDG base directory rules require the runtime folder to be readable by its owner alone.
    chmod(runtime.c_str(), 0700);
    // With an empty password the daemon would prompt and never make the login keyring.
    SpawnOptions options;
    options.env = {{"DBUS_SESSION_BUS_ADDRESS", bus.address},
                   {"HOME", home},
                   {"XDG_DATA_HOME", home + "/data"},
                   {"XDG_RUNTIME_DIR", runtime}};
    // The daemon reads the unlock password from standard input; the newline ends the line, and the
    // input is closed once it is written.
    options.stdin_text = "contract-test-password\n";
    pid = spawn_process(
        {"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"}, options);
    // The outer address is kept before it is overwritten. When none was set, outer_bus stays empty
    // and stop() unsets the variable instead of restoring it.
    if (const char* outer = getenv("DBUS_SESSION_BUS_ADDRESS")) outer_bus = outer;
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.address.c_str(), 1);
  }

  // Programs the other tests start meet the desktop's own bus again.
  void stop() {
    // The daemon is ended before the bus it is connected to.
    stop_process(pid);
    pid = -1;
    bus.stop();
    if (outer_bus) {
      setenv("DBUS_SESSION_BUS_ADDRESS", outer_bus->c_str(), 1);
    } else {
      unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
  }
};

// One keyring for the whole test program, started by prepare_store() and stopped by
// release_store().
Keyring keyring;

// A schema of another program with target and user attributes. With SECRET_SCHEMA_NONE libsecret
// stores and matches the schema name, so its items stay apart from the program's own. The
// zero-initialised struct leaves the remaining attribute slots empty, which ends the attribute
// list.
const SecretSchema* foreign_schema() {
  static const SecretSchema schema = [] {
    SecretSchema s{};
    s.name = "org.example.OtherProgram";
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0] = {"target", SECRET_SCHEMA_ATTRIBUTE_STRING};
    s.attributes[1] = {"user", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  return &schema;
}

// DONT_MATCH_NAME makes searches ignore the schema name, so a search by target finds items written
// under any schema, the program's own and the foreign one alike.
const SecretSchema* any_schema() {
  static const SecretSchema schema = [] {
    SecretSchema s{};
    s.name = "any";
    s.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
    s.attributes[0] = {"target", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  return &schema;
}

}  // namespace

namespace contract {

// The store counts as ready only after a full set-then-get round trip of a probe value succeeds.
void prepare_store() {
  keyring.start();
  // The login keyring appears a moment after the daemon has taken its name.
  const bool ready = eventually(
      [] {
        // A failing set answers false, so eventually() retries for up to 15 seconds instead of
        // failing on the first attempt.
        if (!shell::keychain_set("contract-probe", "probe")) return false;
        return shell::keychain_get("contract-probe") == "probe";
      },
      std::chrono::seconds(15));
  ASSERT_TRUE(ready) << "gnome-keyring did not come up on the private bus";
  // The probe is deleted so that the contract's tests start from an empty store.
  ASSERT_TRUE(shell::keychain_delete("contract-probe"));
}

void release_store() {
  keyring.stop();
}

// The blob is stored byte for byte under the foreign schema. The hash table has no destroy
// functions, so it only borrows the two strings, which outlive the call.
void write_foreign_credential(const std::string& target_name, const std::string& user_name,
                              const std::vector<std::uint8_t>& blob) {
  SecretValue* value = secret_value_new(reinterpret_cast<const gchar*>(blob.data()),
                                        static_cast<gssize>(blob.size()), "text/plain");
  GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
  g_hash_table_insert(attributes, const_cast<char*>("target"),
                      const_cast<char*>(target_name.c_str()));
  g_hash_table_insert(attributes, const_cast<char*>("user"), const_cast<char*>(user_name.c_str()));
  GError* error = nullptr;
  gboolean stored =
      secret_password_storev_binary_sync(foreign_schema(), attributes, SECRET_COLLECTION_DEFAULT,
                                         "another program's secret", value, nullptr, &error);
  // Both are released before the assertion, so a failing ASSERT, which returns at once, leaks
  // neither.
  g_hash_table_unref(attributes);
  secret_value_unref(value);
  ASSERT_TRUE(stored) << (error != nullptr ? error->message : "");
}

// SECRET_SEARCH_ALL returns every match rather than the first. For example, a foreign item and the
// program's item with the same target count as 2.
int count_credentials(const std::string& target_name) {
  GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
  g_hash_table_insert(attributes, const_cast<char*>("target"),
                      const_cast<char*>(target_name.c_str()));
  GError* error = nullptr;
  GList* items =
      secret_password_searchv_sync(any_schema(), attributes, SECRET_SEARCH_ALL, nullptr, &error);
  g_hash_table_unref(attributes);
  EXPECT_EQ(error, nullptr) << error->message;
  // An empty result is a null GList, whose length is 0.
  int count = static_cast<int>(g_list_length(items));
  g_list_free_full(items, g_object_unref);
  return count;
}

// The label of our item is the target name, and the secret the UTF-16LE bytes.
TEST_F(CredentialContract, TheItemIsLabelledWithTheTargetNameAndHoldsUtf16) {
  const std::string k = key("label");
  ASSERT_TRUE(shell::keychain_set(k, "ab"));
  GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
  const std::string target_name = target(k);
  g_hash_table_insert(attributes, const_cast<char*>("target"),
                      const_cast<char*>(target_name.c_str()));
  // LOAD_SECRETS fetches the secret together with the item, so the retrieve call below needs no
  // second request.
  GList* items = secret_password_searchv_sync(
      any_schema(), attributes,
      static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS), nullptr,
      nullptr);
  g_hash_table_unref(attributes);
  ASSERT_EQ(g_list_length(items), 1u);
  auto* retrievable = SECRET_RETRIEVABLE(items->data);
  gchar* label = secret_retrievable_get_label(retrievable);
  EXPECT_STREQ(label, target_name.c_str());
  g_free(label);
  SecretValue* value = secret_retrievable_retrieve_secret_sync(retrievable, nullptr, nullptr);
  ASSERT_NE(value, nullptr);
  gsize length = 0;
  const gchar* bytes = secret_value_get(value, &length);
  // "ab" in UTF-16LE is each byte followed by a zero byte, four bytes in all. The length argument
  // keeps the embedded zeros in both strings.
  EXPECT_EQ(std::string(bytes, length), std::string("a\0b\0", 4));
  secret_value_unref(value);
  g_list_free_full(items, g_object_unref);
  EXPECT_TRUE(shell::keychain_delete(k));
}

}  // namespace contract

namespace {

// Without a Secret Service nothing is stored, in the clear or otherwise: a get
// answers nothing and a set fails with a clear text. Each case runs in a child
// process so that its session bus is its own.
TEST(NoSecretServiceDeathTest, GetAnswersNothingAndSetAndDeleteFailClearly) {
  // The threadsafe style re-runs the test program for each death test instead of forking this
  // process. The child therefore inherits no threads or bus connections from the parent.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Runs inside the child. Each broken expectation adds one to the exit code, so exit 0 means all
  // of them held.
  auto check = [](bool start_bare_bus) {
    PrivateBus bus;
    if (start_bare_bus) {
      bus.start();
      setenv("DBUS_SESSION_BUS_ADDRESS", bus.address.c_str(), 1);
    } else {
      // A socket path that does not exist means no bus at all. The other branch gives a bus with
      // no Secret Service on it.
      setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vemra-bus", 1);
    }
    int failures = 0;
    if (shell::keychain_get("session-encryption-key") != std::nullopt) ++failures;
    Status set = shell::keychain_set("session-encryption-key", "s3cr3t-value");
    // The set must fail, must name the unreachable service, and must not repeat the secret's text
    // in its message.
    if (set || set.error().message.find("Secret Service cannot be reached") == std::string::npos ||
        set.error().message.find("s3cr3t") != std::string::npos) {
      ++failures;
    }
    if (shell::keychain_delete("session-encryption-key")) ++failures;
    // The message goes to stderr, where EXPECT_EXIT looks for "cannot be reached".
    fprintf(stderr, "set: %s\n", set ? "ok" : set.error().message.c_str());
    if (start_bare_bus) bus.stop();
    // _exit skips static destructors and atexit handlers in the child, such as those of the global
    // keyring.
    _exit(failures);
  };
  EXPECT_EXIT(check(false), ::testing::ExitedWithCode(0), "cannot be reached");
  EXPECT_EXIT(check(true), ::testing::ExitedWithCode(0), "cannot be reached");
}

}  // namespace
}  // namespace vemra::testing
