#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace vemra::desktop {

// What the native side sends to one window's page, in order and each exactly
// once: a page that is busy (or stopped in a debugger) has no more than a few
// calls at a time, and the rest waits here. Nothing is thrown away while the
// page lasts; what bounds the waiting events is their senders' wait for room
// (see EventBudget), which an event's hold keeps until the page has run it.
class PageOutbox {
 public:
  // Calls `function` of the page with one text; `done` is called on the main
  // thread once the page has run it (or could not).
  using Sender = std::function<void(const std::string& function, const std::string& text,
                                    std::function<void()> done)>;
  // Kept until the page has run the call, or the page has gone.
  using Hold = std::shared_ptr<const void>;

  static constexpr std::size_t MAX_IN_FLIGHT = 8;

  explicit PageOutbox(Sender sender);
  ~PageOutbox();
  PageOutbox(const PageOutbox&) = delete;
  PageOutbox& operator=(const PageOutbox&) = delete;

  void send_answer(const std::string& function, std::string text);
  void send_event(const std::string& function, std::string text, Hold hold = {});
  // The page loaded again: what waits, and what the page before has not run
  // yet, was meant for that one; their holds are let go.
  void clear();

 private:
  struct State;

  std::shared_ptr<State> state_;
};

}  // namespace vemra::desktop
