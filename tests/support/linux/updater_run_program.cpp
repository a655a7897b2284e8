// One start of the program as far as its updater service goes, for tests
// that end or fail it at any moment (with the fault shim preloaded):
//
//   updater_run start|update ENDPOINT PUBKEY_FILE RUNNING_VERSION EXECUTABLE DOWNLOADS
//
// start: the service starts, runs its start-up step and stops (exit 0).
// update: it then checks the endpoint and installs the release it offers,
// and prints "installed" (exit 0) or "refused: WHY" (exit 1).
#include <cstdio>
#include <string>

#include "desktop/services/signed_updater.hpp"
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
  auto service = desktop::services::make_signed_updater_service(
      {[](std::function<void()> task) { task(); }, argv[5], argv[6]});
  if (!service->initialize(app, context)) return 2;
  if (mode == "start") return 0;  // the service's end waits for its start-up step

  constexpr std::chrono::seconds kWait(60);
  auto check = testing::call_service(*service, app, "check", desktop::Json::object(), kWait);
  if (!check || !check->ok || !check->value.is_object()) {
    std::printf("refused: %s\n", check ? check->value.dump().c_str() : "no answer to check");
    return 1;
  }
  auto installed = testing::call_service(*service, app, "download_and_install",
                                         {{"rid", check->value["rid"]}}, kWait);
  if (!installed || !installed->ok) {
    std::printf("refused: %s\n", installed ? installed->value.dump().c_str() : "no answer");
    return 1;
  }
  std::printf("installed\n");
  return 0;
}
