#include "desktop/event_budget.hpp"

#include <condition_variable>
#include <mutex>

namespace vemra::desktop {

// Shared with the holds, which may outlive the budget.
struct EventBudget::State {
  const std::size_t max_events;
  const std::size_t max_bytes;
  mutable std::mutex mutex;
  std::condition_variable room_given_back;
  std::size_t events = 0;
  std::size_t bytes = 0;

  State(std::size_t events_bound, std::size_t bytes_bound)
      : max_events(events_bound), max_bytes(bytes_bound) {}

  bool fits(std::size_t size) const {
    return events == 0 || (events < max_events && bytes + size <= max_bytes);
  }
};

namespace {

template <typename State>
struct Room {
  std::shared_ptr<State> state;
  std::size_t bytes;
};

// Counts the room in (the caller holds the lock) and gives it back when dropped.
template <typename State>
std::shared_ptr<const void> hold_room(const std::shared_ptr<State>& state, std::size_t bytes) {
  ++state->events;
  state->bytes += bytes;
  return std::shared_ptr<const void>(new Room<State>{state, bytes}, [](const Room<State>* room) {
    {
      const std::lock_guard lock(room->state->mutex);
      --room->state->events;
      room->state->bytes -= room->bytes;
    }
    room->state->room_given_back.notify_all();
    delete room;
  });
}

}  // namespace

EventBudget::EventBudget(std::size_t max_events, std::size_t max_bytes)
    : state_(std::make_shared<State>(max_events, max_bytes)) {}

EventBudget::~EventBudget() = default;

EventBudget::Hold EventBudget::wait_for_room(std::size_t bytes) {
  std::unique_lock lock(state_->mutex);
  state_->room_given_back.wait(lock, [&] { return state_->fits(bytes); });
  return hold_room(state_, bytes);
}

EventBudget::Hold EventBudget::take(std::size_t bytes) {
  const std::lock_guard lock(state_->mutex);
  return hold_room(state_, bytes);
}

std::size_t EventBudget::held_events() const {
  const std::lock_guard lock(state_->mutex);
  return state_->events;
}

}  // namespace vemra::desktop
