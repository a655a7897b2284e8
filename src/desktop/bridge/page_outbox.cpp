#include "desktop/bridge/page_outbox.hpp"

#include <cstdint>
#include <deque>
#include <map>
#include <utility>

namespace vemra::desktop {

struct PageOutbox::State : std::enable_shared_from_this<State> {
  struct Item {
    std::string function;
    std::string text;
    Hold hold;
  };

  Sender sender;
  std::deque<Item> waiting;
  std::map<std::uint64_t, Hold> in_flight;  // by call number
  std::uint64_t next_call = 0;
  bool pumping = false;

  void pump() {
    // A sender may finish a call before it returns: the loop below goes on.
    if (pumping) return;
    pumping = true;
    while (in_flight.size() < MAX_IN_FLIGHT && !waiting.empty()) {
      Item item = std::move(waiting.front());
      waiting.pop_front();
      const std::uint64_t call = next_call++;
      in_flight.emplace(call, std::move(item.hold));
      // The outbox may be gone when the page is done with the call.
      sender(item.function, item.text, [weak = weak_from_this(), call] {
        if (auto self = weak.lock()) {
          self->in_flight.erase(call);
          self->pump();
        }
      });
    }
    pumping = false;
  }
};

PageOutbox::PageOutbox(Sender sender) : state_(std::make_shared<State>()) {
  state_->sender = std::move(sender);
}

PageOutbox::~PageOutbox() = default;

void PageOutbox::send_answer(const std::string& function, std::string text) {
  state_->waiting.push_back(State::Item{function, std::move(text), nullptr});
  state_->pump();
}

void PageOutbox::send_event(const std::string& function, std::string text, Hold hold) {
  state_->waiting.push_back(State::Item{function, std::move(text), std::move(hold)});
  state_->pump();
}

void PageOutbox::clear() {
  state_->waiting.clear();
  // Calls of the page that has gone no longer count: a page that never
  // finishes them cannot stall its successor.
  state_->in_flight.clear();
}

}  // namespace vemra::desktop
