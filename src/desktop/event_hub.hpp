#pragma once

#include <functional>
#include <map>
#include <string>

#include "desktop/app.hpp"
#include "desktop/event_budget.hpp"

namespace vemra::desktop {

// Delivers emitted events, on the main thread, to native listeners and to the
// pages' listeners (through the page bridge's dispatcher).
class EventHub {
 public:
  using Handler = std::function<void(const Json& payload)>;
  // `hold` is the event's room, kept by every page it goes to until run there.
  using PageDispatcher = std::function<void(const std::string& event, const Json& payload,
                                            const EventBudget::Hold& hold)>;

  ListenerId listen(const std::string& event, Handler handler);
  void unlisten(ListenerId id);
  void set_page_dispatcher(PageDispatcher dispatcher) { page_dispatcher_ = std::move(dispatcher); }
  void dispatch(const std::string& event, const Json& payload, const EventBudget::Hold& hold = {});

 private:
  struct Listener {
    std::string event;
    Handler handler;
  };
  std::map<ListenerId, Listener> listeners_;
  ListenerId next_id_ = 1;
  PageDispatcher page_dispatcher_;
};

}  // namespace vemra::desktop
