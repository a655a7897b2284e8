// The updater service against the real local back end: releases published
// by the release step (scripts/release.sh sign and publish, the real minisign
// tool), a small install tree in a temporary folder, real HTTP on loopback.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>

#include "desktop/services/signed_updater.hpp"
#include "os/http_download.hpp"
#include "support/eventually.hpp"
#include "support/fake_desktop.hpp"
#include "support/files.hpp"
#include "support/linux/child_process.hpp"

namespace vemra::desktop::services {
namespace {

namespace fs = std::filesystem;
using testing::read_text;
using testing::run_command;
using testing::shell_quoted;
using testing::write_text;

// The local back end on a port of its own, in memory, for the whole suite.
class LocalBackEnd {
 public:
  LocalBackEnd() {
    testing::SpawnOptions options;
    options.stdout_path = (folder_.path() / "stdout").string();
    options.stderr_path = (folder_.path() / "stderr").string();
    pid_ = testing::spawn_process({"node", std::string(VEMRA_SOURCE_DIR) + "/devserver/src/main.js",
                                   "--port", "0", "--in-memory"},
                                  options);
    std::smatch match;
    const std::regex listening("listening on (http://[^\\s]+)");
    testing::eventually(
        [&] {
          output_ = read_text(folder_.path() / "stdout");
          return std::regex_search(output_, match, listening);
        },
        std::chrono::seconds(60));
    if (!match.empty()) url_ = match[1].str();
  }
  ~LocalBackEnd() { testing::stop_process(pid_); }

  const std::string& url() const { return url_; }
  std::string log() const {
    return read_text(folder_.path() / "stdout") + read_text(folder_.path() / "stderr");
  }

 private:
  testing::TempFolder folder_{"vemra-backend"};
  pid_t pid_ = -1;
  std::string output_;
  std::string url_;
};

// Every file of a tree with its bytes, links by their targets.
std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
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

class UpdaterService : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { backend_ = new LocalBackEnd(); }
  static void TearDownTestSuite() {
    delete backend_;
    backend_ = nullptr;
  }

  void SetUp() override {
    ASSERT_FALSE(backend_->url().empty()) << "the local back end did not start:\n"
                                          << backend_->log();
    // The installed tree of the running program.
    write_text(installed_ / "bin/vemra-tandem", "#!/bin/sh\necho 0.4.2\n");
    fs::permissions(installed_ / "bin/vemra-tandem", fs::perms::owner_all);
    write_text(installed_ / "share/vemra-tandem/icons/tray.png", "old icon");
  }

  // Packs a tree holding `program` as the package of `version`.
  void pack(const std::string& version, const std::string& program) {
    const fs::path tree = folder_.path() / ("tree-" + version);
    fs::remove_all(tree);
    write_text(tree / "bin/vemra-tandem", program);
    fs::permissions(tree / "bin/vemra-tandem", fs::perms::owner_all);
    write_text(tree / "share/vemra-tandem/icons/tray.png", "icon of " + version);
    fs::create_directories(releases_);
    run_command("tar -C " + shell_quoted(tree) + " -czf " + shell_quoted(package(version)) + " .");
  }
  fs::path package(const std::string& version) const {
    return releases_ / ("vemra-tandem-" + version + "-linux-x86_64.tar.gz");
  }

  // The release step's own commands; their output is kept for a failure.
  void release(const std::string& step, const std::string& version,
               const std::string& argument = "") {
    const std::string output =
        run_command("VEMRA_RELEASE_DIR=" + shell_quoted(releases_) + " " +
                    shell_quoted(fs::path(VEMRA_SOURCE_DIR) / "scripts/release.sh") + " " + step +
                    " " + version + " " + argument + " 2>&1; echo \"exit $?\"");
    ASSERT_NE(output.find("exit 0"), std::string::npos) << step << ":\n" << output;
  }
  void publish(const std::string& version, const std::string& program,
               const std::string& key = "") {
    pack(version, program);
    release("sign", version, key.empty() ? "" : shell_quoted(key));
    release("publish", version, backend_->url());
  }
  void upload_manifest(const std::string& text) {
    const fs::path file = folder_.path() / "latest.json";
    write_text(file, text);
    run_command("node " + shell_quoted(fs::path(VEMRA_SOURCE_DIR) / "devserver/src/cli.js") +
                " upload tandem-releases latest.json " + shell_quoted(file) + " --url " +
                backend_->url() + " >/dev/null 2>&1");
  }
  std::string manifest_url() const {
    return backend_->url() + "/storage/v1/object/public/tandem-releases/latest.json";
  }

  std::unique_ptr<Service> start_service(const std::string& running_version,
                                         const std::string& endpoint = "") {
    context::AppContext context;
    context.version = running_version;
    context.updater.endpoints = {endpoint.empty() ? manifest_url() : endpoint};
    context.updater.pubkey =
        read_text(fs::path(VEMRA_SOURCE_DIR) / "devserver/keys/update-signing.pub.b64");
    auto service = make_signed_updater_service({[](std::function<void()> task) { task(); },
                                                installed_ / "bin/vemra-tandem",
                                                folder_.path() / "downloads"});
    EXPECT_TRUE(service->initialize(app_, context));
    return service;
  }

  Answer invoke(Service& service, const std::string& command, Json args = Json::object()) {
    auto answer = std::make_shared<std::optional<Answer>>();
    auto lock = std::make_shared<std::mutex>();
    CommandCall call("plugin:updater|" + command, std::move(args), app_, "panel",
                     [answer, lock](bool ok, const Json& value) {
                       std::lock_guard guard(*lock);
                       *answer = Answer{ok, value};
                     });
    EXPECT_TRUE(service.handle(command, call));
    EXPECT_TRUE(testing::eventually(
        [&] {
          std::lock_guard guard(*lock);
          return answer->has_value();
        },
        std::chrono::seconds(30)))
        << command << " got no answer";
    std::lock_guard guard(*lock);
    return answer->value_or(Answer{});
  }

  static LocalBackEnd* backend_;
  std::shared_ptr<testing::FakeApp> app_ = std::make_shared<testing::FakeApp>();
  testing::TempFolder folder_{"vemra-updater"};
  fs::path releases_ = folder_.path() / "releases";
  fs::path installed_ = folder_.path() / "installed";
};

LocalBackEnd* UpdaterService::backend_ = nullptr;

TEST_F(UpdaterService, InstallsANewerSignedReleaseInPlaceOfTheTree) {
  publish("0.4.3", "#!/bin/sh\necho 0.4.3\n");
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
  EXPECT_EQ(read_text(installed_ / "bin/vemra-tandem"), "#!/bin/sh\necho 0.4.3\n");
  EXPECT_EQ(read_text(installed_ / "share/vemra-tandem/icons/tray.png"), "icon of 0.4.3");
  EXPECT_EQ(run_command(shell_quoted(installed_ / "bin/vemra-tandem")), "0.4.3\n");
  // Nothing left beside the tree or in the download folder, and the program runs on.
  EXPECT_EQ(
      std::distance(fs::directory_iterator(folder_.path() / "downloads"), fs::directory_iterator()),
      0);
  EXPECT_FALSE(fs::exists(folder_.path() / ".installed.update"));
  EXPECT_FALSE(app_->exit_code);
}

TEST_F(UpdaterService, OffersNothingThatIsNotNewer) {
  publish("0.4.3", "#!/bin/sh\n");
  for (const char* running : {"0.4.3", "0.4.10", "1.0.0"}) {
    auto service = start_service(running);
    Answer check = invoke(*service, "check");
    EXPECT_TRUE(check.ok) << running << ": " << check.value.dump();
    EXPECT_EQ(check.value, nullptr) << running;
  }
}

TEST_F(UpdaterService, ACheckFailsForAnUnreachableEndpointABadManifestOrNoEntry) {
  struct Case {
    const char* name;
    std::string manifest;  // uploaded as latest.json; empty: the endpoint is unreachable
    std::string error;
  };
  const std::vector<Case> cases = {
      {"unreachable", "", "cannot download"},
      {"not JSON", "<html>", "not a JSON document"},
      {"no version", R"({"platforms":{}})", "\"version\" is missing"},
      {"no version that reads", R"({"version":"latest","platforms":{}})", "not a semantic version"},
      {"no entry for this platform",
       R"({"version":"0.4.3","platforms":{"windows-x86_64":{"url":"https://x.test/a","signature":"s"}}})",
       "no package for the platform linux-x86_64"},
  };
  for (const Case& c : cases) {
    std::string endpoint;
    if (c.manifest.empty()) {
      endpoint = "http://127.0.0.1:9/latest.json";  // nobody listens on the discard port
    } else {
      upload_manifest(c.manifest);
    }
    auto service = start_service("0.4.2", endpoint);
    Answer check = invoke(*service, "check");
    ASSERT_FALSE(check.ok) << c.name;
    EXPECT_NE(check.value.get<std::string>().find(c.error), std::string::npos)
        << c.name << ": " << check.value.dump();
  }
}

TEST_F(UpdaterService, RefusesAnUntrustedOrReplayedPackageAndLeavesTheTreeAsItWas) {
  const auto before = snapshot(installed_);
  const fs::path other_key = folder_.path() / "other.key";
  run_command("minisign -G -W -p " + shell_quoted(folder_.path() / "other.pub") + " -s " +
              shell_quoted(other_key) + " </dev/null >/dev/null 2>&1");

  struct Case {
    const char* name;
    std::function<void()> publish;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"signed with another key", [&] { publish("0.4.3", "#!/bin/sh\n", other_key.string()); },
       "another key"},
      {"an old signed package under a newer manifest",
       [&] {
         publish("0.4.3", "#!/bin/sh\n");
         const std::string url = backend_->url() + "/storage/v1/object/public/tandem-releases/" +
                                 package("0.4.3").filename().string();
         upload_manifest(
             R"({"version":"0.4.4","platforms":{"linux-x86_64":{"url":")" + url +
             R"(","signature":")" +
             run_command("base64 -w0 " + shell_quoted(package("0.4.3").string() + ".minisig")) +
             R"("}}})");
       },
       "the package is version 0.4.3, the manifest offers 0.4.4"},
      {"a package without the executable",
       [&] {
         const fs::path tree = folder_.path() / "empty-tree";
         write_text(tree / "share/readme", "no program");
         fs::create_directories(releases_);
         run_command("tar -C " + shell_quoted(tree) + " -czf " + shell_quoted(package("0.4.5")) +
                     " .");
         release("sign", "0.4.5");
         release("publish", "0.4.5", backend_->url());
       },
       "holds no executable"},
  };
  for (const Case& c : cases) {
    c.publish();
    auto service = start_service("0.4.2");
    Answer check = invoke(*service, "check");
    ASSERT_TRUE(check.ok && check.value.is_object()) << c.name << ": " << check.value.dump();
    Answer installed = invoke(*service, "download_and_install", {{"rid", check.value["rid"]}});
    ASSERT_FALSE(installed.ok) << c.name;
    EXPECT_NE(installed.value.get<std::string>().find(c.error), std::string::npos)
        << c.name << ": " << installed.value.dump();
    EXPECT_EQ(snapshot(installed_), before) << c.name;
    EXPECT_FALSE(fs::exists(folder_.path() / ".installed.update")) << c.name;
  }
}

TEST_F(UpdaterService, AnUnknownHandleIsRefused) {
  auto service = start_service("0.4.2");
  Answer installed = invoke(*service, "download_and_install", {{"rid", 987654}});
  EXPECT_FALSE(installed.ok);
  EXPECT_EQ(installed.value, "update resource id 987654 not found");
}

TEST(UpdaterTransport, PlainHttpOnlyToThisComputerAndBodiesWithinTheirLimit) {
  for (const char* url : {"http://example.test/latest.json", "http://127.evil.test/x",
                          "ftp://127.0.0.1/x", "file:///etc/passwd", "not a url"}) {
    auto got = os::http_get_text(url, 1024);
    ASSERT_FALSE(got) << url;
    EXPECT_NE(got.error().message.find("refused address"), std::string::npos)
        << url << ": " << got.error().message;
  }
}

TEST_F(UpdaterService, ABodyOverItsLimitIsAnError) {
  upload_manifest(std::string(4096, ' ') + "{}");
  auto got = os::http_get_text(manifest_url(), 1024);
  ASSERT_FALSE(got);
  EXPECT_NE(got.error().message.find("larger than its limit"), std::string::npos)
      << got.error().message;
}

}  // namespace
}  // namespace vemra::desktop::services
