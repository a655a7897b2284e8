#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "context/app_context.hpp"
#include "desktop/browser_opener.hpp"
#include "desktop/services/services.hpp"
#include "support/row_name.hpp"

namespace vemra::desktop::services {
namespace {

// A launcher that blocks until the test lets it go, the way starting a
// browser can; it notes the addresses it was given, in order.
struct SlowLauncher {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<std::string> launched;
  std::mutex mutex;
  std::vector<std::string> urls;
  std::vector<std::thread::id> threads;
};

struct Answer {
  bool ok;
  Json value;
  std::thread::id thread;
};

class OpenerServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context::AppContext context;
    context.capabilities = {context::panel_capability()};
    ASSERT_TRUE(service_->initialize(nullptr, context));
  }

  std::future<Answer> open(Json args) {
    auto answer = std::make_shared<std::promise<Answer>>();
    auto future = answer->get_future();
    CommandCall call("plugin:opener|open_url", std::move(args), nullptr, "panel",
                     [answer](bool ok, const Json& value) {
                       answer->set_value({ok, value, std::this_thread::get_id()});
                     });
    EXPECT_TRUE(service_->handle("open_url", call));
    return future;
  }

  std::shared_ptr<SlowLauncher> launcher_ = std::make_shared<SlowLauncher>();
  std::unique_ptr<Service> service_ =
      make_opener_service([launcher = launcher_](const std::string& url) -> Status {
        {
          std::lock_guard lock(launcher->mutex);
          launcher->urls.push_back(url);
          launcher->threads.push_back(std::this_thread::get_id());
          if (launcher->urls.size() == 1) launcher->launched.set_value(url);
        }
        launcher->released.wait();
        if (url.find("falha") != std::string::npos) return Error{"no handler"};
        return {};
      });
};

TEST_F(OpenerServiceTest, LaunchRunsOnAWorkerAndTheCallerIsFreeMeanwhile) {
  auto answer = open({{"url", "HTTPS://vemra.test/escritorio"}});
  // The handler has returned while the launch is still blocked.
  EXPECT_EQ(launcher_->launched.get_future().get(), "https://vemra.test/escritorio");
  EXPECT_EQ(answer.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  launcher_->release.set_value();
  Answer done = answer.get();
  EXPECT_TRUE(done.ok);
  EXPECT_EQ(done.value, nullptr);
  EXPECT_NE(done.thread, std::this_thread::get_id());
}

// Links the page opens in a new window take the commands' launcher and
// worker: behind a launch under way, never on the caller's thread.
TEST_F(OpenerServiceTest, LinksOpenedInTheBrowserQueueOnTheSameLauncher) {
  auto& browser = dynamic_cast<BrowserOpener&>(*service_);
  auto answer = open({{"url", "https://vemra.test/escritorio"}});
  launcher_->launched.get_future().wait();
  browser.open_in_browser("https://vemra.test/ajuda");
  browser.open_in_browser("https://vemra.test/falha");
  {
    std::lock_guard lock(launcher_->mutex);
    EXPECT_EQ(launcher_->urls, std::vector<std::string>{"https://vemra.test/escritorio"});
  }
  launcher_->release.set_value();
  EXPECT_TRUE(answer.get().ok);
  service_.reset();  // its worker finishes the queued launches
  std::lock_guard lock(launcher_->mutex);
  EXPECT_EQ(launcher_->urls,
            (std::vector<std::string>{"https://vemra.test/escritorio", "https://vemra.test/ajuda",
                                      "https://vemra.test/falha"}));
  for (const auto& thread : launcher_->threads) EXPECT_NE(thread, std::this_thread::get_id());
}

struct RefusedUrlCase {
  const char* name;
  const char* url;
};

class OpenerRefusal : public OpenerServiceTest,
                      public ::testing::WithParamInterface<RefusedUrlCase> {};

TEST_P(OpenerRefusal, AnswersAtOnceAndLaunchesNothing) {
  launcher_->release.set_value();
  const char* url = GetParam().url;
  auto answer = open({{"url", url}});
  ASSERT_EQ(answer.wait_for(std::chrono::seconds(0)), std::future_status::ready) << url;
  Answer done = answer.get();
  EXPECT_FALSE(done.ok) << url;
  EXPECT_EQ(done.value, not_allowed_to_open_text(url, std::nullopt));
}

INSTANTIATE_TEST_SUITE_P(OpenerServiceTest, OpenerRefusal,
                         ::testing::Values(RefusedUrlCase{"a file", "file:///etc/passwd"},
                                           RefusedUrlCase{"no host", "https://"},
                                           RefusedUrlCase{"a space in the path", "https://x/a b"}),
                         vemra::testing::RowName{});

TEST_F(OpenerServiceTest, RefusesABrowserNamedByThePage) {
  launcher_->release.set_value();
  Answer named = open({{"url", "https://x"}, {"with", "firefox"}}).get();
  EXPECT_FALSE(named.ok);
}

}  // namespace
}  // namespace vemra::desktop::services
