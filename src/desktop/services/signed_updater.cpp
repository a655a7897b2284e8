/*
 * Serves the page's updater commands: a check of the configured endpoints that answers a resource
 * id for a newer release, and the download and install of a release found that way. initialize
 * builds the Updater from the app context and the options and must run first; until then check
 * rejects and download_and_install answers not found. Found releases wait in a map keyed by
 * resource id. A mutex guards the map because the worker thread fills it while commands and
 * close_resource read or erase it on their own thread. Updater calls run one after another on the
 * service's SerialWorker, and the exit after an installer goes through post_to_main.
 */
#include "desktop/services/signed_updater.hpp"

#include <map>
#include <mutex>
#include <optional>

#include "context/build_settings.hpp"
#include "context/product.hpp"
#include "desktop/app.hpp"
#include "desktop/bridge/page_observer.hpp"
#include "desktop/command_table.hpp"
#include "desktop/serial_worker.hpp"
#include "desktop/services/services.hpp"
#include "desktop/services/unsupported.hpp"
#include "frontend/bridge_names.hpp"
#include "os/paths.hpp"
#include "update/updater.hpp"

namespace vemra::desktop::services {
namespace {

namespace fs = std::filesystem;
using update::AfterInstall;
using update::Release;
using update::Updater;

class SignedUpdaterService final : public Service, public ResourceOwner {
 public:
  explicit SignedUpdaterService(UpdaterServiceOptions options) : options_(std::move(options)) {}

  std::string name() const override { return bridge_names::UPDATER_SERVICE; }

  Status initialize(const AppHandle& app, const context::AppContext& context) override {
    app_ = app;
    // An injected post_to_main is kept. Otherwise tasks go to the app's loop, or run at once on
    // whichever thread posts them when there is no app.
    if (!options_.post_to_main) {
      options_.post_to_main = [app](std::function<void()> task) {
        if (app) {
          app->post(std::move(task));
        } else {
          task();  // no application, no loop
        }
      };
    }
    update::UpdaterSettings settings;
    settings.endpoints = context.updater.endpoints;
    settings.pubkey = context.updater.pubkey;
    settings.running_version = context.version;
    settings.platform = update::this_platform();
    settings.executable = options_.executable;
    // With no executable in the options, the system is asked for the running program's path here
    // at start; if that lookup fails the field stays empty.
    if (settings.executable.empty()) {
      if (auto started_as = os::executable_path()) settings.executable = started_as.value();
    }
    std::error_code ec;
    // temp_directory_path reports failure through ec instead of throwing, so initialize does not
    // fail at this step.
    settings.download_dir =
        options_.download_dir.empty() ? fs::temp_directory_path(ec) : options_.download_dir;
    settings.plain_http_to_loopback = context::build_settings::update_plain_http_to_loopback;
    settings.agent = context::PRODUCT_NAME;
    // At each start: what an interrupted update or the version before left.
    worker_.post(
        [executable = settings.executable] { update::remove_update_leftovers(executable); });
    // The cleanup was queued before the updater exists, so on the serial worker it runs before any
    // check or install posted later.
    updater_.emplace(std::move(settings));
    return {};
  }

  // True only for a rid this service still holds, so a second close of the same rid returns false.
  bool close_resource(std::uint64_t rid) override {
    std::lock_guard lock(mutex_);
    return releases_.erase(rid) > 0;
  }

  bool handle(const std::string& command, CommandCall& call) override {
    // Commands missing from the table are still claimed (true) and answered with a rejection, not
    // left unhandled.
    if (commands_.run(command, call)) return true;
    call.reject(unsupported_command_text(name(), command));
    return true;
  }

 private:
  void check(CommandCall& call) {
    if (!updater_) {
      call.reject("the updater has not started");
      return;
    }
    // Detached so the worker can answer after this returns; capturing this holds because worker_,
    // declared last, is destroyed first.
    auto pending = call.detach();
    worker_.post([this, pending] {
      auto found = updater_->check();
      if (!found) {
        pending->reject(found.error().message);
        return;
      }
      // An empty value means no newer release and answers null, which the page tells apart from a
      // rejection.
      if (!found.value()) {
        pending->resolve(nullptr);
        return;
      }
      const Release& release = *found.value();
      // The release is kept under a fresh id, so the page sends back only the id and
      // download_and_install looks the release up here.
      const std::uint64_t rid = allocate_resource_id();
      Json handle = {{"rid", rid},
                     {"version", release.version},
                     {"notes", release.notes},
                     {"pub_date", release.pub_date}};
      {
        std::lock_guard lock(mutex_);
        releases_.emplace(rid, release);
      }
      pending->resolve(handle);
    });
  }

  void download_and_install(CommandCall& call, std::uint64_t rid) {
    std::optional<Release> release;
    {
      std::lock_guard lock(mutex_);
      // Copied out under the lock, so the worker keeps its own release even if close_resource
      // erases the entry meanwhile.
      if (auto it = releases_.find(rid); it != releases_.end()) release = it->second;
    }
    // An unknown or closed rid and an updater that never started give the same not-found
    // rejection.
    if (!release || !updater_) {
      call.reject("update resource id " + std::to_string(rid) + " not found");
      return;
    }
    auto pending = call.detach();
    worker_.post([this, pending, release = *release] {
      auto installed = updater_->download_and_install(release);
      // On exit_now the pending call is left unanswered: the app exits with 0 from the main loop
      // instead.
      if (!installed) {
        pending->reject(installed.error().message);
      } else if (installed.value() == AfterInstall::exit_now) {
        // The installer runs on its own and starts the program again.
        options_.post_to_main([app = app_] { app->exit(0); });
      } else {
        pending->resolve(nullptr);
      }
    });
  }

  UpdaterServiceOptions options_;
  AppHandle app_;
  std::optional<Updater> updater_;
  std::mutex mutex_;
  std::map<std::uint64_t, Release> releases_;
  const CommandTable commands_{
      command(bridge_names::UPDATER_CHECK_COMMAND, [this](CommandCall& call) { check(call); }),
      command(
          bridge_names::UPDATER_DOWNLOAD_AND_INSTALL_COMMAND,
          [this](CommandCall& call, std::uint64_t rid) { download_and_install(call, rid); },
          arg<std::uint64_t>("rid")),
  };
  // Last: its thread finishes the queued work before the members above go.
  SerialWorker worker_;
};

}  // namespace

std::unique_ptr<Service> make_signed_updater_service(UpdaterServiceOptions options) {
  return std::make_unique<SignedUpdaterService>(std::move(options));
}

// Default options: the executable and download folder are filled in by initialize.
std::unique_ptr<Service> make_updater_service() {
  return make_signed_updater_service({});
}

}  // namespace vemra::desktop::services
