// The updater service against the real local back end: releases published
// by the release step (scripts/release.sh sign and publish, the real minisign
// tool), a prefix in a temporary folder that holds other programs' and the
// user's files beside the program's own tree, real HTTP on loopback.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

#include "desktop/services/signed_updater.hpp"
#include "os/http_download.hpp"
#include "os/program_tree.hpp"
#include "support/eventually.hpp"
#include "support/fake_desktop.hpp"
#include "support/files.hpp"
#include "support/linux/child_process.hpp"
#include "support/row_name.hpp"
#include "support/service_call.hpp"
#include "update/updater.hpp"

namespace vemra::desktop::services {
namespace {

namespace fs = std::filesystem;
using testing::read_text;
using testing::run_command;
using testing::shell_quoted;
using testing::write_text;

// The local back end: under ctest the one its run shares (the fixture
// support/linux/shared_backend.sh, in the folder VEMRA_SHARED_BACKEND names);
// otherwise one of this program's own, on a port of its own, in memory.
class LocalBackEnd {
 public:
  // With a shared back end, the first word of its "url" file is the address. No process is
  // started, so pid_ stays -1 and the destructor stops nothing.
  LocalBackEnd() {
    if (const char* shared = std::getenv("VEMRA_SHARED_BACKEND")) {
      log_folder_ = shared;
      std::istringstream(read_text(log_folder_ / "url")) >> url_;
      return;
    }
    testing::SpawnOptions options;
    options.stdout_path = (folder_.path() / "stdout").string();
    options.stderr_path = (folder_.path() / "stderr").string();
    // Port 0 lets the server choose a free port. The address it actually uses is learned from its
    // output.
    pid_ = testing::spawn_process({"node", std::string(VEMRA_SOURCE_DIR) + "/devserver/src/main.js",
                                   "--port", "0", "--in-memory"},
                                  options);
    std::smatch match;
    const std::regex listening("listening on (http://[^\\s]+)");
    // Polls the output for up to 60 seconds. If the line never appears, url_ stays empty and SetUp
    // fails, showing the back end's log.
    testing::eventually(
        [&] {
          output_ = read_text(folder_.path() / "stdout");
          return std::regex_search(output_, match, listening);
        },
        std::chrono::seconds(60));
    // match points into output_, the member string that the last successful search ran on.
    if (!match.empty()) url_ = match[1].str();
  }
  ~LocalBackEnd() {
    if (pid_ != -1) testing::stop_process(pid_);
  }
  LocalBackEnd(const LocalBackEnd&) = delete;
  LocalBackEnd& operator=(const LocalBackEnd&) = delete;

  const std::string& url() const { return url_; }
  std::string log() const {
    return read_text(log_folder_ / "stdout") + read_text(log_folder_ / "stderr");
  }

 private:
  testing::TempFolder folder_{"vemra-backend"};
  // Declared after folder_ and so initialised after it; the shared case overwrites it in the
  // constructor.
  fs::path log_folder_ = folder_.path();
  pid_t pid_ = -1;
  std::string output_;
  std::string url_;
};

// The back end of this program, started when a test first needs it.
LocalBackEnd& local_backend() {
  // Built on the first call and shared by every test in the program. It is destroyed at exit,
  // which stops the back end it started.
  static const auto backend = std::make_unique<LocalBackEnd>();
  return *backend;
}

// Every file of a tree with its bytes, links by their targets; what lies
// under `skip` is left out.
std::map<std::string, std::string> snapshot(const fs::path& root, const fs::path& skip = {}) {
  // Keys are paths relative to root. Links are recorded as "-> target" and not followed, so
  // lib/libother.so maps to "-> libother.so". Folders map to "/", and regular files map to their
  // bytes.
  std::map<std::string, std::string> files;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const auto& entry = *it;
    // skip is compared as a full path. It is left out of the result, and disabling recursion keeps
    // the iterator from entering it.
    if (!skip.empty() && entry.path() == skip) {
      it.disable_recursion_pending();
      continue;
    }
    const std::string name = entry.path().lexically_relative(root).string();
    if (entry.is_symlink()) {
      files[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      files[name] = read_text(entry.path());
    } else {
      files[name] = "/";
    }
  }
  return files;
}

struct Answer {
  bool ok = false;
  Json value;
};

// The fixture's helpers are public: the rows of its tables use them.
class UpdaterService : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_FALSE(local_backend().url().empty()) << "the local back end did not start:\n"
                                                << local_backend().log();
    // A prefix as ~/.local or /usr/local holds it: other programs, a library,
    // a manual page, the login keyring and this program's unsent session.
    write_text(prefix_ / "bin/other-tool", "#!/bin/sh\necho other\n");
    write_text(prefix_ / "lib/libother.so.1", "a library");
    // A relative link, as a library's development name is laid out beside its versioned file.
    fs::create_symlink("libother.so.1", prefix_ / "lib/libother.so");
    write_text(prefix_ / "share/man/man1/other-tool.1", ".TH OTHER-TOOL 1");
    write_text(prefix_ / "share/keyrings/login.keyring", "the user's keyring");
    write_text(prefix_ / "share/com.vemra.tandem/queue.dat", R"({"pending":"an unsent session"})");
    // The program's own tree, as the install step lays it out.
    write_version(tree_ / "0.4.2", "0.4.2");
    // Both links are relative, so the prefix can be copied elsewhere and still run the version
    // that current names.
    fs::create_symlink("0.4.2", tree_ / "current");
    fs::create_symlink("../lib/vemra-tandem/current/bin/vemra-tandem",
                       prefix_ / "bin/vemra-tandem");
    // Taken after the tree exists. Later comparisons of others() then cover only what lies outside
    // the program's tree.
    others_before_ = others();
  }

  // A version folder of the program: its executable reports `version`.
  static void write_version(const fs::path& folder, const std::string& version) {
    write_text(folder / "bin/vemra-tandem", program_text(version));
    fs::permissions(folder / "bin/vemra-tandem", fs::perms::owner_all);
    write_text(folder / "share/vemra-tandem/icons/tray.png", "icon of " + version);
  }
  // A program that reports its version, carrying it as the release step finds it.
  static std::string program_text(const std::string& version) {
    // The comment line carries the version for the release step to read, and the echo makes
    // running the file print it. For example, running_next() gives "0.4.3\n".
    return "#!/bin/sh\n# vemra-tandem-version=" + version + "\necho " + version + "\n";
  }
  // The running program as the service is given it: through the link `current`.
  fs::path executable() const {
    // fs::canonical follows both links to the version folder's executable before
    // through_current_link turns it into the path the service is given.
    return os::through_current_link(fs::canonical(prefix_ / "bin/vemra-tandem"));
  }
  // Everything in the prefix but the program's tree.
  std::map<std::string, std::string> others() const { return snapshot(prefix_, tree_); }
  // The version the next start runs.
  std::string running_next() const {
    // Standard error is merged in, so a start that fails shows its message in the value being
    // compared.
    return run_command(shell_quoted(prefix_ / "bin/vemra-tandem") + " 2>&1");
  }

  // Packs a version folder whose program reports `reported` as the package of `version`.
  void pack(const std::string& version, const std::string& reported) {
    // Each version gets its own folder tree-VERSION, cleared first so a repack starts empty. The
    // all-at-once test later snapshots tree-0.4.3.
    const fs::path tree = folder_.path() / ("tree-" + version);
    fs::remove_all(tree);
    write_version(tree, reported);
    pack_folder(tree, version);
  }
  // A package of `version` with resources but no program.
  void pack_without_program(const std::string& version) {
    const fs::path tree = folder_.path() / "no-program";
    write_text(tree / "share/readme", "no program");
    pack_folder(tree, version);
  }
  void pack_folder(const fs::path& tree, const std::string& version) {
    fs::create_directories(releases_);
    // Packing "." stores the folder's contents under relative names.
    run_command("tar -C " + shell_quoted(tree) + " -czf " + shell_quoted(package(version)) + " .");
  }
  fs::path package(const std::string& version) const {
    return releases_ / ("vemra-tandem-" + version + "-linux-x86_64.tar.gz");
  }

  // The release step's own commands: their exit code and output.
  std::pair<int, std::string> release_step(const std::string& step, const std::string& version,
                                           const std::string& argument = "") {
    // The script's exit code is appended as a final "exit N" line. rfind takes the last one, so
    // output such as "...\nexit 3\n" yields code 3 and stoi ignores the trailing newline.
    const std::string output =
        run_command("VEMRA_RELEASE_DIR=" + shell_quoted(releases_) +
                    " VEMRA_RELEASE_BUILD_DIR=" + shell_quoted(release_builds_) +
                    " VEMRA_RELEASE_FOLDER=" + shell_quoted(bucket_folder_) + " " +
                    shell_quoted(fs::path(VEMRA_SOURCE_DIR) / "scripts/release.sh") + " " + step +
                    " " + version + " " + argument + " 2>&1; echo \"exit $?\"");
    const std::size_t at = output.rfind("exit ");
    return {std::stoi(output.substr(at + 5)), output.substr(0, at)};
  }
  void release(const std::string& step, const std::string& version,
               const std::string& argument = "") {
    auto [code, output] = release_step(step, version, argument);
    ASSERT_EQ(code, 0) << step << ":\n" << output;
  }
  // Packs a program that reports the version it is published as, signs it (with another key if one
  // is given) and publishes it to the local back end.
  void publish(const std::string& version, const std::string& key = "") {
    pack(version, version);
    release("sign", version, key.empty() ? "" : shell_quoted(key));
    release("publish", version, local_backend().url());
  }
  // Replaces latest.json in this test's bucket folder through the back end's command line tool;
  // its output is discarded.
  void upload_manifest(const std::string& text) {
    const fs::path file = folder_.path() / "latest.json";
    write_text(file, text);
    run_command("node " + shell_quoted(fs::path(VEMRA_SOURCE_DIR) / "devserver/src/cli.js") +
                " upload tandem-releases " + shell_quoted(bucket_folder_ + "/latest.json") + " " +
                shell_quoted(file) + " --url " + local_backend().url() + " >/dev/null 2>&1");
  }
  // The address of a file this test published.
  std::string published_url(const std::string& name) const {
    return local_backend().url() + "/storage/v1/object/public/tandem-releases/" + bucket_folder_ +
           "/" + name;
  }
  std::string manifest_url() const { return published_url("latest.json"); }

  // The task runner calls each task on the calling thread before returning, so every command's
  // work is done when invoke() gets its answer.
  std::unique_ptr<Service> start_service(const std::string& running_version,
                                         const std::string& endpoint = "") {
    context::AppContext context;
    context.version = running_version;
    context.updater.endpoints = {endpoint.empty() ? manifest_url() : endpoint};
    context.updater.pubkey =
        read_text(fs::path(VEMRA_SOURCE_DIR) / "devserver/keys/update-signing.pub.b64");
    auto service = make_signed_updater_service(
        {[](std::function<void()> task) { task(); }, executable(), folder_.path() / "downloads"});
    EXPECT_TRUE(service->initialize(app_, context));
    return service;
  }

  // A command that gives no answer within 30 seconds fails the expectation and yields a not-ok
  // Answer with a null value.
  Answer invoke(Service& service, const std::string& command, Json args = Json::object()) {
    auto answer =
        testing::call_service(service, app_, command, std::move(args), std::chrono::seconds(30));
    EXPECT_TRUE(answer) << command << " got no answer";
    return answer ? Answer{answer->ok, answer->value} : Answer{};
  }

  // Members initialise in declaration order, so folder_ exists before the paths that are built
  // from it.
  std::shared_ptr<testing::FakeApp> app_ = std::make_shared<testing::FakeApp>();
  testing::TempFolder folder_{"vemra-updater"};
  fs::path releases_ = folder_.path() / "releases";
  // the package step's build folders, in the test's folder: not shared with a
  // run beside it
  fs::path release_builds_ = folder_.path() / "release-package";
  fs::path prefix_ = folder_.path() / "prefix";
  fs::path tree_ = prefix_ / "lib/vemra-tandem";
  // the bucket folder of this test's releases, apart from those of tests
  // beside it on the same back end
  std::string bucket_folder_ = folder_.path().filename().string();
  std::map<std::string, std::string> others_before_;
};

// The full path: check offers 0.4.3 with a numeric rid, installing through that rid answers null,
// current moves to 0.4.3, the download folder is left empty and the app is not asked to exit.
TEST_F(UpdaterService, InstallsANewerSignedReleaseInTheProgramsTreeAlone) {
  publish("0.4.3");
  auto service = start_service("0.4.2");

  Answer check = invoke(*service, "check");
  ASSERT_TRUE(check.ok) << check.value.dump();
  ASSERT_TRUE(check.value.is_object()) << check.value.dump();
  EXPECT_EQ(check.value["version"], "0.4.3");
  EXPECT_TRUE(check.value["rid"].is_number_unsigned());
  EXPECT_TRUE(check.value["notes"].is_string());
  EXPECT_TRUE(check.value["pub_date"].is_string());

  Answer installed = invoke(*service, "download_and_install", {{"rid", check.value["rid"]}});
  ASSERT_TRUE(installed.ok) << installed.value.dump();
  EXPECT_EQ(installed.value, nullptr);
  EXPECT_EQ(running_next(), "0.4.3\n");
  EXPECT_EQ(fs::read_symlink(tree_ / "current"), "0.4.3");
  EXPECT_EQ(read_text(tree_ / "current/share/vemra-tandem/icons/tray.png"), "icon of 0.4.3");
  EXPECT_EQ(others(), others_before_) << "a file outside the program's tree changed";
  EXPECT_EQ(
      std::distance(fs::directory_iterator(folder_.path() / "downloads"), fs::directory_iterator()),
      0);
  EXPECT_FALSE(app_->exit_code);

  // The next start removes the old version; the tree holds the new one alone.
  service.reset();
  start_service("0.4.3").reset();
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(tree_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"0.4.3", "current"}));
  EXPECT_EQ(running_next(), "0.4.3\n");
  EXPECT_EQ(others(), others_before_);
}

class UpdaterRunning : public UpdaterService, public ::testing::WithParamInterface<const char*> {};

TEST_P(UpdaterRunning, IsOfferedNothingThatIsNotNewer) {
  publish("0.4.3");
  const char* running = GetParam();
  auto service = start_service(running);
  Answer check = invoke(*service, "check");
  EXPECT_TRUE(check.ok) << running << ": " << check.value.dump();
  EXPECT_EQ(check.value, nullptr) << running;
}

// Equal, newer by number and newer by major version. 0.4.10 sorts before 0.4.3 as text but is
// newer as a version, so the comparison must be numeric.
INSTANTIATE_TEST_SUITE_P(UpdaterService, UpdaterRunning,
                         ::testing::Values("0.4.3", "0.4.10", "1.0.0"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return vemra::testing::test_name(info.param);
                         });

struct FailedCheckCase {
  const char* name;
  std::string manifest;  // uploaded as latest.json; empty: the endpoint is unreachable
  std::string error;
};

class UpdaterFailedCheck : public UpdaterService,
                           public ::testing::WithParamInterface<FailedCheckCase> {};

TEST_P(UpdaterFailedCheck, ForAnUnreachableEndpointABadManifestOrNoEntry) {
  const FailedCheckCase& c = GetParam();
  std::string endpoint;
  if (c.manifest.empty()) {
    endpoint = "http://127.0.0.1:9/latest.json";  // nobody listens on the discard port
  } else {
    upload_manifest(c.manifest);
  }
  // Outside the unreachable row the endpoint stays empty, and start_service falls back to this
  // test's manifest.
  auto service = start_service("0.4.2", endpoint);
  Answer check = invoke(*service, "check");
  ASSERT_FALSE(check.ok) << c.name;
  // A failed check carries its error as a JSON string.
  EXPECT_NE(check.value.get<std::string>().find(c.error), std::string::npos)
      << c.name << ": " << check.value.dump();
}

const FailedCheckCase kFailedCheckCases[] = {
    {"unreachable", "", "cannot download"},
    {"not JSON", "<html>", "not a JSON document"},
    {"no version", R"({"platforms":{}})", "\"version\" is missing"},
    {"no version that reads", R"({"version":"latest","platforms":{}})", "not a semantic version"},
    {"no entry for this platform",
     R"({"version":"0.4.3","platforms":{"windows-x86_64":{"url":"https://x.test/a","signature":"s"}}})",
     "no package for the platform linux-x86_64"},
};

INSTANTIATE_TEST_SUITE_P(UpdaterService, UpdaterFailedCheck, ::testing::ValuesIn(kFailedCheckCases),
                         vemra::testing::RowName{});

struct RefusedPackageCase {
  const char* name;
  // A captureless lambda converts to this plain function pointer, which is how the rows below are
  // written.
  void (*publish)(UpdaterService&);
  const char* error;
};

class UpdaterRefusedPackage : public UpdaterService,
                              public ::testing::WithParamInterface<RefusedPackageCase> {};

TEST_P(UpdaterRefusedPackage, RefusesAnUntrustedOrReplayedPackageAndChangesNothing) {
  const RefusedPackageCase& c = GetParam();
  // Taken before publishing: publishing writes only under the test folder, never under the prefix.
  const auto before = snapshot(prefix_);
  c.publish(*this);
  auto service = start_service("0.4.2");
  Answer check = invoke(*service, "check");
  ASSERT_TRUE(check.ok && check.value.is_object()) << c.name << ": " << check.value.dump();
  Answer installed = invoke(*service, "download_and_install", {{"rid", check.value["rid"]}});
  ASSERT_FALSE(installed.ok) << c.name;
  EXPECT_NE(installed.value.get<std::string>().find(c.error), std::string::npos)
      << c.name << ": " << installed.value.dump();
  // The service is ended before the final snapshot, so anything it does as it ends is compared
  // too.
  service.reset();
  EXPECT_EQ(snapshot(prefix_), before) << c.name;
  EXPECT_EQ(running_next(), "0.4.2\n") << c.name;
}

const RefusedPackageCase kRefusedPackageCases[] = {
    {"signed with another key",
     [](UpdaterService& t) {
       // A fresh password-less key pair. start_service trusts only the development public key, so
       // this signature does not verify.
       const fs::path other_key = t.folder_.path() / "other.key";
       run_command("minisign -G -W -p " + shell_quoted(t.folder_.path() / "other.pub") + " -s " +
                   shell_quoted(other_key) + " </dev/null >/dev/null 2>&1");
       t.publish("0.4.3", other_key.string());
     },
     "another key"},
    {"an old signed package under a newer manifest",
     [](UpdaterService& t) {
       t.publish("0.4.3");
       // The 0.4.3 package's own address and valid signature, offered by a manifest that claims
       // 0.4.4.
       const std::string url = t.published_url(t.package("0.4.3").filename().string());
       t.upload_manifest(
           R"({"version":"0.4.4","platforms":{"linux-x86_64":{"url":")" + url +
           R"(","signature":")" +
           run_command("base64 -w0 " + shell_quoted(t.package("0.4.3").string() + ".minisig")) +
           R"("}}})");
     },
     "the package is version 0.4.3, the manifest offers 0.4.4"},
    {"a package without the executable",
     [](UpdaterService& t) {
       // Signed by hand: the release step's sign refuses it.
       t.pack_without_program("0.4.5");
       // The signature's trusted comment carries the version, matching the version in the
       // manifest, so only the missing program sets this row apart.
       run_command("minisign -S -s " +
                   shell_quoted(fs::path(VEMRA_SOURCE_DIR) / "devserver/keys/update-signing.key") +
                   " -t 'version:0.4.5' -m " + shell_quoted(t.package("0.4.5")) + " -x " +
                   shell_quoted(t.package("0.4.5").string() + ".minisig") + " >/dev/null 2>&1");
       t.release("publish", "0.4.5", local_backend().url());
     },
     "holds no executable"},
};

INSTANTIATE_TEST_SUITE_P(UpdaterService, UpdaterRefusedPackage,
                         ::testing::ValuesIn(kRefusedPackageCases), vemra::testing::RowName{});

struct NotOwnTreeCase {
  const char* name;
  // lays the copy out; gives its executable
  fs::path (*lay_out)(UpdaterService&);
};

class UpdaterNotOwnTree : public UpdaterService,
                          public ::testing::WithParamInterface<NotOwnTreeCase> {};

// A build tree, a distribution's package, a version the tree no longer runs:
// refused before anything is downloaded, and nothing changes.
TEST_P(UpdaterNotOwnTree, RefusesACopyNotInstalledInAProgramTreeOfItsOwn) {
  const NotOwnTreeCase& c = GetParam();
  publish("0.4.3");
  const fs::path executable = c.lay_out(*this);
  // The whole test folder except the download folder must stay as it was, including the program's
  // tree and the laid-out copy.
  const auto before = snapshot(folder_.path(), folder_.path() / "downloads");
  context::AppContext context;
  context.version = "0.4.2";
  context.updater.endpoints = {manifest_url()};
  context.updater.pubkey =
      read_text(fs::path(VEMRA_SOURCE_DIR) / "devserver/keys/update-signing.pub.b64");
  // Built here rather than with start_service so that the service is handed the laid-out copy's
  // executable instead of executable().
  auto service = make_signed_updater_service(
      {[](std::function<void()> task) { task(); }, executable, folder_.path() / "downloads"});
  ASSERT_TRUE(service->initialize(app_, context));
  Answer check = invoke(*service, "check");
  ASSERT_TRUE(check.ok && check.value.is_object()) << c.name << ": " << check.value.dump();
  Answer installed = invoke(*service, "download_and_install", {{"rid", check.value["rid"]}});
  ASSERT_FALSE(installed.ok) << c.name;
  EXPECT_NE(
      installed.value.get<std::string>().find("updates replace only a program tree of its own"),
      std::string::npos)
      << c.name << ": " << installed.value.dump();
  service.reset();
  EXPECT_EQ(snapshot(folder_.path(), folder_.path() / "downloads"), before) << c.name;
}

const NotOwnTreeCase kNotOwnTreeCases[] = {
    {"a build tree",
     [](UpdaterService& t) {
       // A version folder with no current link above it.
       const fs::path build = t.folder_.path() / "build";
       t.write_version(build, "0.4.2");
       return build / "bin/vemra-tandem";
     }},
    {"a distribution's package",
     [](UpdaterService& t) {
       const fs::path usr = t.folder_.path() / "usr";
       t.write_version(usr, "0.4.2");
       // Another program beside it, as in a shared system folder.
       write_text(usr / "bin/other-tool", "other");
       return usr / "bin/vemra-tandem";
     }},
    {"a version the tree's link does not name",
     [](UpdaterService& t) {
       // A second version folder inside the tree, while current still names 0.4.2.
       t.write_version(t.tree_ / "0.4.1", "0.4.1");
       return t.tree_ / "0.4.1/bin/vemra-tandem";
     }},
};

INSTANTIATE_TEST_SUITE_P(UpdaterService, UpdaterNotOwnTree, ::testing::ValuesIn(kNotOwnTreeCases),
                         vemra::testing::RowName{});

// The updater of one start, run as its own process and ended (kill) or
// failed (fail) at the Nth change it makes to the prefix, for every N until a
// run gets through. After each, the next start finds a whole old or a whole
// new program and nothing else changed, and an attempt reported as failed
// leaves the old one. With and without the exchange of two names, as file
// systems without it (NFS, vfat, overlay) answer.
TEST_F(UpdaterService, AnUpdateEndedOrFailedAtAnyMomentLeavesAWholeOldOrNewProgram) {
  publish("0.4.3");
  const auto old_tree = snapshot(tree_ / "0.4.2");
  const auto new_tree = snapshot(folder_.path() / "tree-0.4.3");
  const fs::path pristine = folder_.path() / "pristine";
  // copy_symlinks copies links as links, so each restored prefix still resolves through current.
  fs::copy(prefix_, pristine, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  const fs::path pubkey = fs::path(VEMRA_SOURCE_DIR) / "devserver/keys/update-signing.pub.b64";
  const fs::path runner = fs::path(VEMRA_BUILD_DIR) / "bin/updater_run";
  const fs::path shim = fs::path(VEMRA_BUILD_DIR) / "lib/fault_shim.so";
  const fs::path program = executable();  // as every start names it

  struct Run {
    int code;
    std::string output;
  };
  // The preloaded shim acts only on changes under the prefix. A run that does not end within 60
  // seconds is stopped and reported with code -1.
  auto run = [&](const std::string& mode, std::map<std::string, std::string> env) {
    env["LD_PRELOAD"] = shim.string();
    env["VEMRA_FAULT_UNDER"] = prefix_.string();
    testing::SpawnOptions options;
    options.env = env;
    options.stdout_path = (folder_.path() / "run.out").string();
    options.stderr_path = (folder_.path() / "run.err").string();
    const pid_t pid =
        testing::spawn_process({runner.string(), mode, manifest_url(), pubkey.string(), "0.4.2",
                                program.string(), (folder_.path() / "downloads").string()},
                               options);
    auto code = testing::wait_for_exit(pid, std::chrono::seconds(60));
    if (!code) testing::stop_process(pid);
    return Run{code.value_or(-1),
               read_text(folder_.path() / "run.out") + read_text(folder_.path() / "run.err")};
  };

  // "1" turns off the exchange of two names, as the test's names show.
  for (const char* exchange : {"0", "1"}) {
    for (const std::string fault : {"kill", "fail"}) {
      std::set<std::string> outcomes;
      bool got_through = false;
      // N rises from 1 until a run finishes without the shim stepping in, up to 300 changes.
      for (int at = 1; at <= 300 && !got_through; ++at) {
        const std::string name = fault + " at change " + std::to_string(at) +
                                 (exchange[0] == '1' ? ", no exchange" : "");
        // Each attempt starts from the same pristine prefix.
        fs::remove_all(prefix_);
        fs::copy(pristine, prefix_, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        const Run update = run("update", {{"VEMRA_FAULT", fault},
                                          {"VEMRA_FAULT_AT", std::to_string(at)},
                                          {"VEMRA_FAULT_NO_EXCHANGE", exchange}});
        // A run got through when the shim printed nothing, meaning no change reached the chosen N.
        got_through = update.output.find("fault shim:") == std::string::npos;
        // The next start runs with the same exchange setting and must itself succeed, whatever the
        // update left.
        const Run next_start = run("start", {{"VEMRA_FAULT_NO_EXCHANGE", exchange}});
        ASSERT_EQ(next_start.code, 0) << name << ":\n" << next_start.output;

        const std::string version = running_next();
        ASSERT_TRUE(version == "0.4.2\n" || version == "0.4.3\n")
            << name << ": the next start runs " << version << "\n"
            << update.output;
        const bool is_new = version == "0.4.3\n";
        EXPECT_EQ(snapshot(tree_ / "current"), is_new ? new_tree : old_tree) << name;
        // Exactly two entries: the link current and the version it names.
        EXPECT_EQ(std::distance(fs::directory_iterator(tree_), fs::directory_iterator()), 2)
            << name << ": more than the link and its version are left";
        EXPECT_EQ(others(), others_before_) << name << ": a file outside the tree changed";
        // A killed run's exit code says nothing about what it finished, so the reported outcome is
        // compared only after a failure or a full run.
        if (fault == "fail" || got_through) {
          const bool reported_installed = update.code == 0;
          EXPECT_EQ(reported_installed, is_new)
              << name << ": reported " << update.output << " but the next start runs " << version;
        }
        outcomes.insert(version);
      }
      EXPECT_TRUE(got_through) << fault << ": no run got through";
      // Two outcomes means some early fault left 0.4.2 and the run that got through left 0.4.3.
      EXPECT_EQ(outcomes.size(), 2u) << fault << ": every moment left the same program";
    }
  }
}

// Only a build made for tests takes a manifest over plain http.
TEST_F(UpdaterService, AReleaseBuildTakesNoPlainHttp) {
  publish("0.4.3");
  update::UpdaterSettings settings;
  settings.endpoints = {manifest_url()};
  settings.pubkey = read_text(fs::path(VEMRA_SOURCE_DIR) / "devserver/keys/update-signing.pub.b64");
  settings.running_version = "0.4.2";
  settings.platform = update::this_platform();
  // The same settings are checked twice, differing only in this flag: refused first, then offered.
  settings.plain_http_to_loopback = false;
  auto refused = update::Updater(settings).check();
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().message.find("HTTPS only in this build"), std::string::npos)
      << refused.error().message;

  settings.plain_http_to_loopback = true;
  auto offered = update::Updater(settings).check();
  ASSERT_TRUE(offered) << offered.error().message;
  // The check's value is empty when nothing newer exists; here it must hold the 0.4.3 offer.
  ASSERT_TRUE(offered.value());
  EXPECT_EQ(offered.value()->version, "0.4.3");
}

struct SignStepCase {
  const char* name;
  void (*pack)(UpdaterService&);
};

class UpdaterSignStep : public UpdaterService,
                        public ::testing::WithParamInterface<SignStepCase> {};

// The sign step signs a package only when its own program carries the version.
TEST_P(UpdaterSignStep, RefusesAPackageOfAnotherVersion) {
  const SignStepCase& c = GetParam();
  c.pack(*this);
  auto [code, output] = release_step("sign", "0.4.3");
  EXPECT_NE(code, 0) << c.name << ":\n" << output;
  EXPECT_NE(output.find("does not report 0.4.3"), std::string::npos) << c.name << ":\n" << output;
  // A refused sign step writes no signature file.
  EXPECT_FALSE(fs::exists(package("0.4.3").string() + ".minisig")) << c.name;
}

const SignStepCase kSignStepCases[] = {
    {"its program reports 0.4.2", [](UpdaterService& t) { t.pack("0.4.3", "0.4.2"); }},
    {"it holds no program", [](UpdaterService& t) { t.pack_without_program("0.4.3"); }},
};

INSTANTIATE_TEST_SUITE_P(UpdaterService, UpdaterSignStep, ::testing::ValuesIn(kSignStepCases),
                         vemra::testing::RowName{});

struct PackageStepCase {
  const char* name;
  std::string arguments;  // each row gives every setting it needs
  const char* error;
};

class UpdaterPackageStep : public UpdaterService,
                           public ::testing::WithParamInterface<PackageStepCase> {};

// The package step builds a release only with release settings; it refuses
// before building anything.
TEST_P(UpdaterPackageStep, RefusesDevelopmentSettings) {
  const PackageStepCase& c = GetParam();
  // No version in this range is ever published, and the build folder check below looks under it.
  const std::string version = "0.0.1";
  auto [code, output] = release_step("package", version, c.arguments);
  EXPECT_NE(code, 0) << c.name << ":\n" << output;
  EXPECT_NE(output.find(c.error), std::string::npos) << c.name << ":\n" << output;
  EXPECT_FALSE(fs::exists(release_builds_ / version / "bin/vemra-tandem"))
      << c.name << ": it built the program";
}

// Each row gets past the checks of the rows before it: a non-loopback address, then a key that is
// not the development key, so only its own setting is refused.
const PackageStepCase kPackageStepCases[] = {
    {"the defaults", "", "the back-end address is http://127.0.0.1:54321"},
    {"the development key", "-- -DVEMRA_BACKEND_ADDRESS=https://backend.test",
     "the update key is the development key"},
    {"plain http on",
     "-- -DVEMRA_BACKEND_ADDRESS=https://backend.test -DVEMRA_UPDATE_PUBKEY=" +
         std::string(100, 'A') + " -DVEMRA_UPDATE_PLAIN_HTTP_LOOPBACK=ON",
     "plain http is on"},
};

INSTANTIATE_TEST_SUITE_P(UpdaterService, UpdaterPackageStep, ::testing::ValuesIn(kPackageStepCases),
                         vemra::testing::RowName{});

TEST_F(UpdaterService, AnUnknownHandleIsRefused) {
  auto service = start_service("0.4.2");
  // A rid that no check handed out.
  Answer installed = invoke(*service, "download_and_install", {{"rid", 987654}});
  EXPECT_FALSE(installed.ok);
  EXPECT_EQ(installed.value, "update resource id 987654 not found");
}

struct RefusedAddressCase {
  const char* name;
  const char* url;
};

// Not an UpdaterService, so these rows start no back end and touch no prefix.
class UpdaterAddress : public ::testing::TestWithParam<RefusedAddressCase> {};

TEST_P(UpdaterAddress, PlainHttpOnlyToThisComputer) {
  const char* url = GetParam().url;
  // The address is refused before any connection, whatever the 1024-byte limit.
  auto got = os::http_get_text(url, 1024, "updater test");
  ASSERT_FALSE(got) << url;
  EXPECT_NE(got.error().message.find("refused address"), std::string::npos)
      << url << ": " << got.error().message;
}

INSTANTIATE_TEST_SUITE_P(UpdaterTransport, UpdaterAddress,
                         ::testing::Values(RefusedAddressCase{"plain http elsewhere",
                                                              "http://example.test/latest.json"},
                                           RefusedAddressCase{"a host that starts like loopback",
                                                              "http://127.evil.test/x"},
                                           RefusedAddressCase{"ftp", "ftp://127.0.0.1/x"},
                                           RefusedAddressCase{"file", "file:///etc/passwd"},
                                           RefusedAddressCase{"not a url", "not a url"}),
                         vemra::testing::RowName{});

TEST_F(UpdaterService, ABodyOverItsLimitIsAnError) {
  // 4096 spaces and "{}" make 4098 bytes, over the 1024-byte limit. The leading whitespace keeps
  // the body valid JSON, so its size alone makes it an error.
  upload_manifest(std::string(4096, ' ') + "{}");
  auto got = os::http_get_text(manifest_url(), 1024, "updater test");
  ASSERT_FALSE(got);
  EXPECT_NE(got.error().message.find("larger than its limit"), std::string::npos)
      << got.error().message;
}

}  // namespace
}  // namespace vemra::desktop::services
