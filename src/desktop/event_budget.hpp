#pragma once

#include <cstddef>
#include <memory>

namespace vemra::desktop {

// Room for the events on their way to the pages. Each event holds its room
// until every page it went to has run it or has gone, so what waits in memory
// is bounded without any event being thrown away: a sender off the main loop
// waits for room, while the main loop, which must never wait, only takes it.
class EventBudget {
 public:
  // The room of one event; given back when its last copy is dropped.
  using Hold = std::shared_ptr<const void>;

  static constexpr std::size_t MAX_EVENTS = 64;
  static constexpr std::size_t MAX_BYTES = std::size_t{8} << 20;

  explicit EventBudget(std::size_t max_events = MAX_EVENTS, std::size_t max_bytes = MAX_BYTES);
  ~EventBudget();
  EventBudget(const EventBudget&) = delete;
  EventBudget& operator=(const EventBudget&) = delete;

  // Waits until an event of `bytes` fits; one larger than the whole budget
  // fits once nothing else holds room.
  Hold wait_for_room(std::size_t bytes);
  // Takes the room at once, beyond the bound if need be.
  Hold take(std::size_t bytes);

  std::size_t held_events() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace vemra::desktop
