// Saves one store through the store service as the page does, one generation
// after another, until it is killed: loads "session.dat" of the application
// identifier it is given, then sets and saves its next document, printing
// "saved N" once each save has been answered. With "--open" it only opens
// the store, prints "opened N" and ends.
#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <string>
#include <utility>

#include "context/app_context.hpp"
#include "desktop/command.hpp"
#include "desktop/services/services.hpp"
#include "saved_document.hpp"
#include "support/fake_desktop.hpp"

namespace {

using vemra::desktop::Json;

class Saver {
 public:
  explicit Saver(const std::string& identifier) {
    vemra::context::AppContext context;
    context.identifier = identifier;
    if (!service_->initialize(app_, context)) fail("the store service did not start");
  }

  Json call(const std::string& command, Json args) {
    auto answer = std::make_shared<std::promise<std::pair<bool, Json>>>();
    auto future = answer->get_future();
    vemra::desktop::CommandCall c("plugin:store|" + command, std::move(args), app_, "panel",
                                  [answer](bool ok, const Json& value) {
                                    answer->set_value({ok, value});
                                  });
    if (!service_->handle(command, c)) fail(command + " is no store command");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (future.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
      app_->run_posted();
      if (std::chrono::steady_clock::now() > deadline) fail(command + " was never answered");
    }
    auto [ok, value] = future.get();
    if (!ok) fail(command + " failed: " + value.dump());
    return value;
  }

 private:
  [[noreturn]] static void fail(const std::string& what) {
    std::fprintf(stderr, "store saver: %s\n", what.c_str());
    std::exit(1);
  }

  std::shared_ptr<vemra::testing::FakeApp> app_ = std::make_shared<vemra::testing::FakeApp>();
  std::unique_ptr<vemra::desktop::Service> service_ =
      vemra::desktop::services::make_store_service();
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: store_saver IDENTIFIER [--open]\n");
    return 2;
  }
  Saver saver(argv[1]);
  const Json rid = saver.call("load", {{"path", "session.dat"}});
  const Json stored = saver.call("get", {{"rid", rid}, {"key", "generation"}});
  std::int64_t generation = stored.at(0).is_number_integer() ? stored.at(0).get<std::int64_t>() : 0;
  if (argc > 2 && std::string(argv[2]) == "--open") {
    std::printf("opened %lld\n", static_cast<long long>(generation));
    return 0;
  }
  while (true) {
    ++generation;
    const Json document = vemra::testing::saved_document(generation);
    for (const auto& [key, value] : document.items()) {
      saver.call("set", {{"rid", rid}, {"key", key}, {"value", value}});
    }
    saver.call("save", {{"rid", rid}});
    std::printf("saved %lld\n", static_cast<long long>(generation));
    std::fflush(stdout);
  }
}
