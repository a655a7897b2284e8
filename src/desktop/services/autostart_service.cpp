#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>

#include "desktop/command_table.hpp"
#include "desktop/serial_worker.hpp"
#include "desktop/services/services.hpp"
#include "frontend/bridge_names.hpp"
#include "os/autostart.hpp"
#include "os/paths.hpp"

namespace vemra::desktop::services {
namespace {

// How long a disable's removal waits for an enable that makes the pair a
// renewal. The page sends the enable once the disable is answered.
constexpr auto kRenewalWait = std::chrono::seconds(2);

// A disable answered and not yet carried out.
struct PendingRemoval {
  enum class State { waiting, kept, due };
  std::mutex mutex;
  std::condition_variable decided;
  State state = State::waiting;

  // From the main thread: an enable keeps the entry, anything else lets the
  // removal go ahead at once. No effect once the removal has begun.
  void decide(State next) {
    std::lock_guard lock(mutex);
    if (state != State::waiting) return;
    state = next;
    decided.notify_all();
  }
  bool waiting() {
    std::lock_guard lock(mutex);
    return state == State::waiting;
  }
  // On the worker: whether to remove the entry, after the wait.
  bool remove_after_wait() {
    std::unique_lock lock(mutex);
    decided.wait_for(lock, kRenewalWait, [this] { return state != State::waiting; });
    if (state == State::waiting) state = State::due;
    return state == State::due;
  }
};

// Start at login: the installed executable, without extra arguments. The
// entry is written and synced to disk, so every command runs on one worker,
// in the order the page sent them, and answers through the main loop.
//
// The page renews the entry with a disable followed by an enable; the two are
// one step, so that a kill in between never leaves the program without its
// entry: the disable is answered at once and its removal waits on the worker
// until an enable comes (the entry stays, rewritten only when it says
// something else), the state is asked for, the program ends, or the wait is
// over (the entry goes).
class AutostartService final : public Service {
 public:
  std::string name() const override { return bridge_names::AUTOSTART_SERVICE; }

  Status initialize(const AppHandle&, const context::AppContext& context) override {
    app_name_ = context.product_name;
    return {};
  }

  bool handle(const std::string& command, CommandCall& call) override {
    return commands_.run(command, call);
  }

  void finish_pending_work(std::chrono::steady_clock::time_point deadline) override {
    decide_pending_removal(PendingRemoval::State::due);
    if (!worker_.wait_idle(deadline)) {
      std::fprintf(stderr, "[autostart] a change still pending at exit was not finished in time\n");
    }
  }

 private:
  void decide_pending_removal(PendingRemoval::State next) {
    if (pending_removal_ == nullptr) return;
    pending_removal_->decide(next);
    pending_removal_.reset();
  }

  void enable(CommandCall& call) {
    decide_pending_removal(PendingRemoval::State::kept);
    auto executable = os::executable_path();
    if (!executable) {
      call.reject(executable.error().message);
      return;
    }
    worker_.post([pending = call.detach(), name = app_name_, path = executable.value()] {
      pending->answer_status(os::enable_start_at_login(name, path));
    });
  }

  void disable(CommandCall& call) {
    call.resolve(nullptr);
    // A removal still waiting stands for this one too.
    if (pending_removal_ != nullptr && pending_removal_->waiting()) return;
    pending_removal_ = std::make_shared<PendingRemoval>();
    worker_.post([removal = pending_removal_, name = app_name_] {
      if (!removal->remove_after_wait()) return;
      if (auto removed = os::disable_start_at_login(name); !removed) {
        std::fprintf(stderr, "[autostart] %s\n", removed.error().message.c_str());
      }
    });
  }

  void is_enabled(CommandCall& call) {
    decide_pending_removal(PendingRemoval::State::due);
    worker_.post([pending = call.detach(), name = app_name_] {
      auto enabled = os::start_at_login_enabled(name);
      if (enabled) {
        pending->resolve(enabled.value());
      } else {
        pending->reject(enabled.error().message);
      }
    });
  }

  std::string app_name_;
  std::shared_ptr<PendingRemoval> pending_removal_;  // main thread only
  const CommandTable commands_{
      command(bridge_names::AUTOSTART_ENABLE_COMMAND, [this](CommandCall& call) { enable(call); }),
      command(bridge_names::AUTOSTART_DISABLE_COMMAND,
              [this](CommandCall& call) { disable(call); }),
      command("is_enabled", [this](CommandCall& call) { is_enabled(call); }),
  };
  SerialWorker worker_;
};

}  // namespace

std::unique_ptr<Service> make_autostart_service() {
  return std::make_unique<AutostartService>();
}

}  // namespace vemra::desktop::services
