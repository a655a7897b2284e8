#include <utility>

#include "desktop/call_args.hpp"
#include "desktop/core/core_groups.hpp"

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

  std::string name() const override { return "event"; }

  bool handle(const std::string& command, CommandCall& call) override {
    if (command == "listen") {
      auto event = event_name(call);
      if (!event) return true;
      auto handler = required_integer(call, "handler");
      if (!handler) return true;
      call.resolve(listeners_.add(call.window_label(), *event, *handler));
    } else if (command == "unlisten") {
      auto event = event_name(call);
      if (!event) return true;
      auto id = required_unsigned(call, "eventId");
      if (!id) return true;
      listeners_.remove(call.window_label(), *event, *id);
      call.resolve(nullptr);
    } else if (command == "emit" || command == "emit_to") {
      std::optional<std::string> target;
      if (command == "emit_to") {
        auto value = required_value(call, "target");
        if (!value) return true;
        target = target_label(*value);
      }
      auto event = event_name(call);
      if (!event) return true;
      Json payload = call.args().is_object() && call.args().contains("payload")
                         ? call.args()["payload"]
                         : Json(nullptr);
      emit_(target, *event, payload);
      call.resolve(nullptr);
    } else {
      return false;
    }
    return true;
  }

 private:
  static std::optional<std::string> event_name(CommandCall& call) {
    auto event = call.required_string("event");
    if (!event) return std::nullopt;
    if (!valid_event_name(*event)) {
      call.reject(invalid_argument_text(
          call.command(), "event",
          "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`."));
      return std::nullopt;
    }
    return event;
  }

  PageListeners& listeners_;
  PageEmitter emit_;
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
