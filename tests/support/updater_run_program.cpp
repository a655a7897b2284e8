// One start of the program as far as its updater service goes, for tests
// that end or fail it at any moment (on Linux with the fault shim preloaded)
// and for the Windows updater under Wine:
//
//   updater_run start|update ENDPOINT PUBKEY_FILE RUNNING_VERSION EXECUTABLE DOWNLOADS
//
// start: the service starts, runs its start-up step and stops (exit 0).
// update: it then checks the endpoint and installs the release it offers,
// and prints "installed" (exit 0; the service answered), "installer started"
// (exit 0; the service ended the program, as on Windows) or "refused: WHY"
// (exit 1).
#include <cstdio>
#include <mutex>
#include <string>

#include "desktop/services/signed_updater.hpp"
#include "support/eventually.hpp"
#include "support/fake_desktop.hpp"
#include "support/files.hpp"
#include "support/service_call.hpp"

int main(int argc, char** argv) {
  using namespace vemra;
  if (argc != 7) {
    std::fprintf(stderr, "usage: updater_run start|update ENDPOINT PUBKEY_FILE VERSION EXE DIR\n");
    return 2;
  }
  const std::string mode = argv[1];
  context::AppContext context;
  context.version = argv[4];
  context.updater.endpoints = {argv[2]};
  context.updater.pubkey = testing::read_text(argv[3]);
  auto app = std::make_shared<testing::FakeApp>();
  std::mutex main_loop;  // the one "main loop" the service ends the program on
  auto service = desktop::services::make_signed_updater_service({[&](std::function<void()> task) {
                                                                   std::lock_guard lock(main_loop);
                                                                   task();
                                                                 },
                                                                 argv[5], argv[6]});
  if (!service->initialize(app, context)) return 2;
  if (mode == "start") return 0;  // the service's end waits for its start-up step

  constexpr std::chrono::seconds kWait(60);
  auto check = testing::call_service(*service, app, "check", desktop::Json::object(), kWait);
  if (!check || !check->ok || !check->value.is_object()) {
    std::printf("refused: %s\n", check ? check->value.dump().c_str() : "no answer to check");
    return 1;
  }
  auto answer = std::make_shared<std::optional<testing::ServiceAnswer>>();
  desktop::CommandCall call("plugin:updater|download_and_install", {{"rid", check->value["rid"]}},
                            app, "panel", [&, answer](bool ok, const desktop::Json& value) {
                              std::lock_guard lock(main_loop);
                              *answer = testing::ServiceAnswer{ok, value};
                            });
  service->handle("download_and_install", call);
  const bool ended = testing::eventually(
      [&] {
        std::lock_guard lock(main_loop);
        return answer->has_value() || app->exit_code.has_value();
      },
      kWait);
  std::lock_guard lock(main_loop);
  if (app->exit_code) {
    std::printf("installer started, exit %d\n", *app->exit_code);
    return 0;
  }
  if (!ended || !(*answer)->ok) {
    std::printf("refused: %s\n", ended ? (*answer)->value.dump().c_str() : "no answer");
    return 1;
  }
  std::printf("installed\n");
  return 0;
}
