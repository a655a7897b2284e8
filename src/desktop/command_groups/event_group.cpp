#include <utility>

#include "desktop/command_groups/core_groups.hpp"
#include "desktop/command_table.hpp"
#include "frontend/bridge_names.hpp"

namespace vemra::desktop::core {

// An event name as the shell carries it.
struct EventName {
  std::string text;
};

}  // namespace vemra::desktop::core

namespace vemra::desktop {

template <>
struct ArgumentType<core::EventName> {
  static std::optional<std::string> refusal(const Json& v) {
    if (auto refused = ArgumentType<std::string>::refusal(v)) return refused;
    if (core::valid_event_name(v.get<std::string>())) return std::nullopt;
    return "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.";
  }
  static core::EventName take(const Json& v) { return {v.get<std::string>()}; }
};

}  // namespace vemra::desktop

namespace vemra::desktop::core {
namespace {

// The label a target names, if it names one window: "panel",
// {"kind": "Window", "label": "panel"} or {"kind": "WebviewWindow", ...};
// "Any" and absent targets name none.
std::optional<std::string> target_label(const Json& target) {
  if (target.is_string()) return target.get<std::string>();
  if (target.is_object()) {
    auto label = target.find("label");
    if (label != target.end() && label->is_string()) return label->get<std::string>();
  }
  return std::nullopt;
}

class EventGroup final : public Service {
 public:
  EventGroup(PageListeners& listeners, PageEmitter emit)
      : listeners_(listeners), emit_(std::move(emit)) {}

  std::string name() const override { return bridge_names::EVENT_SERVICE; }
  bool handle(const std::string& command, CommandCall& call) override {
    return commands_.run(command, call);
  }

 private:
  PageListeners& listeners_;
  PageEmitter emit_;
  const CommandTable commands_{
      command(
          bridge_names::EVENT_LISTEN_COMMAND,
          [this](CommandCall& call, const EventName& event, std::int64_t handler) {
            call.resolve(listeners_.add(call.window_label(), event.text, handler));
          },
          arg<EventName>("event"), arg<std::int64_t>("handler")),
      command(
          bridge_names::EVENT_UNLISTEN_COMMAND,
          [this](CommandCall& call, const EventName& event, std::uint64_t id) {
            listeners_.remove(call.window_label(), event.text, id);
            call.resolve(nullptr);
          },
          arg<EventName>("event"), arg<std::uint64_t>("eventId")),
      command(
          "emit",
          [this](CommandCall& call, const EventName& event, const std::optional<Json>& payload) {
            emit_(std::nullopt, event.text, payload.value_or(nullptr));
            call.resolve(nullptr);
          },
          arg<EventName>("event"), optional_arg<Json>("payload")),
      command(
          "emit_to",
          [this](CommandCall& call, const Json& target, const EventName& event,
                 const std::optional<Json>& payload) {
            emit_(target_label(target), event.text, payload.value_or(nullptr));
            call.resolve(nullptr);
          },
          arg<Json>("target"), arg<EventName>("event"), optional_arg<Json>("payload")),
  };
};

}  // namespace

bool valid_event_name(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '/' || c == ':' || c == '_';
    if (!ok) return false;
  }
  return true;
}

std::unique_ptr<Service> make_event_group(PageListeners& listeners, PageEmitter emit) {
  return std::make_unique<EventGroup>(listeners, std::move(emit));
}

}  // namespace vemra::desktop::core
