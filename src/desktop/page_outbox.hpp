#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace vemra::desktop {

// What the native side sends to one window's page, in order: a page that is
// busy (or stopped in a debugger) takes no more than a few calls at a time,
// and of the events waiting behind them only the newest are kept, so a flood
// cannot exhaust memory. Answers are never dropped: each one is owed.
class PageOutbox {
 public:
  // Calls `function` of the page with one text; `done` is called on the main
  // thread once the page has run it (or could not).
  using Sender = std::function<void(const std::string& function, const std::string& text,
                                    std::function<void()> done)>;

  static constexpr std::size_t MAX_IN_FLIGHT = 8;
  static constexpr std::size_t MAX_WAITING_EVENTS = 64;

  explicit PageOutbox(Sender sender);
  ~PageOutbox();
  PageOutbox(const PageOutbox&) = delete;
  PageOutbox& operator=(const PageOutbox&) = delete;

  void send_answer(const std::string& function, std::string text);
  void send_event(const std::string& function, std::string text);
  // The page loaded again: what waits was meant for the one before.
  void clear();

 private:
  struct Item {
    std::string function;
    std::string text;
    bool is_event;
  };
  struct State;

  void enqueue(Item item);

  std::shared_ptr<State> state_;
};

}  // namespace vemra::desktop
