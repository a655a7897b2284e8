#include "desktop/page_outbox.hpp"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace vemra::desktop {

struct PageOutbox::State : std::enable_shared_from_this<State> {
  Sender sender;
  std::deque<Item> waiting;
  std::size_t waiting_events = 0;
  std::size_t in_flight = 0;
  bool dropping = false;  // since the queue last ran empty

  void pump() {
    while (in_flight < MAX_IN_FLIGHT && !waiting.empty()) {
      Item item = std::move(waiting.front());
      waiting.pop_front();
      if (item.is_event) --waiting_events;
      ++in_flight;
      // The outbox may be gone when the page is done with the call.
      sender(item.function, item.text, [weak = weak_from_this()] {
        if (auto self = weak.lock()) {
          --self->in_flight;
          self->pump();
        }
      });
    }
    if (waiting.empty()) dropping = false;
  }

  void drop_oldest_event() {
    auto oldest = std::find_if(waiting.begin(), waiting.end(),
                               [](const Item& item) { return item.is_event; });
    waiting.erase(oldest);
    --waiting_events;
    if (!dropping) {
      dropping = true;
      std::fprintf(stderr, "[bridge] a page is not taking its events; the oldest are dropped\n");
      std::fflush(stderr);
    }
  }
};

PageOutbox::PageOutbox(Sender sender) : state_(std::make_shared<State>()) {
  state_->sender = std::move(sender);
}

PageOutbox::~PageOutbox() = default;

void PageOutbox::send_answer(const std::string& function, std::string text) {
  enqueue(Item{function, std::move(text), false});
}

void PageOutbox::send_event(const std::string& function, std::string text) {
  enqueue(Item{function, std::move(text), true});
}

void PageOutbox::clear() {
  state_->waiting.clear();
  state_->waiting_events = 0;
  state_->dropping = false;
}

void PageOutbox::enqueue(Item item) {
  if (item.is_event) ++state_->waiting_events;
  state_->waiting.push_back(std::move(item));
  if (state_->waiting_events > MAX_WAITING_EVENTS) state_->drop_oldest_event();
  state_->pump();
}

}  // namespace vemra::desktop
