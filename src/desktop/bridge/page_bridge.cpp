#include "desktop/bridge/page_bridge.hpp"

#include <utility>

#include "desktop/asset_urls.hpp"
#include "desktop/bridge/bridge_protocol.hpp"
#include "desktop/bridge/page_observer.hpp"
#include "desktop/bridge/page_scripts.hpp"
#include "desktop/command_groups/core_groups.hpp"
#include "desktop/desktop_app.hpp"

namespace vemra::desktop {

PageBridge::PageBridge(DesktopApp& app, EventHub& events) : app_(app) {
  std::vector<Service*> enabled;
  for (auto& service : app_.services()) enabled.push_back(service.get());

  groups_.push_back(core::make_app_group(app_.context()));
  groups_.push_back(
      core::make_event_group(listeners_, [this](const std::optional<std::string>& target,
                                                const std::string& event, const Json& payload) {
        if (target) {
          deliver_event(target, event, payload);
        } else {
          (void)app_.emit_to_all(event, payload);
        }
      }));
  groups_.push_back(core::make_window_group(*this));
  groups_.push_back(core::make_path_group());
  groups_.push_back(core::make_resources_group(enabled));
  for (auto& group : core::make_unsupported_groups()) groups_.push_back(std::move(group));

  std::vector<Service*> all;
  for (auto& group : groups_) all.push_back(group.get());
  all.insert(all.end(), enabled.begin(), enabled.end());
  router_ = std::make_unique<CommandRouter>(app_.context().capabilities, std::move(all),
                                            app_.command_handler());

  events.set_page_dispatcher(
      [this](const std::string& event, const Json& payload, const EventBudget::Hold& hold) {
        deliver_event(std::nullopt, event, payload, hold);
      });
}

PageBridge::~PageBridge() = default;

void PageBridge::attach(BackendWindow& window, const std::string& key) {
  View& view = views_[window.label()];
  view.window = &window;
  view.key = key;
  view.outbox = std::make_unique<PageOutbox>(
      [&window](const std::string& function, const std::string& text, std::function<void()> done) {
        window.call_page_function(function, text, std::move(done));
      });
}

void PageBridge::on_message(const std::string& label, const std::string& text) {
  auto it = views_.find(label);
  if (it == views_.end()) return;
  View& view = it->second;
  auto message = parse_page_message(text);
  if (!message) return;  // nothing to answer without an id
  // Only the shell's own script in the window's top page has the key: a
  // frame posting to the handler directly gets nothing, not even an answer.
  if (message->key.empty() || message->key != view.key) return;
  if (message->command == PAGE_STARTED_MESSAGE) {
    page_started(label, view, message->page);
    return;
  }
  if (message->page != view.page) return;  // from a page that is gone
  const std::uint64_t generation = view.generation;
  // Services may answer from worker threads: every answer goes through the main loop.
  auto answer = [this, label, generation, page = view.page, id = message->id](bool ok,
                                                                              const Json& value) {
    app_.post([this, label, generation, text = answer_message(page, id, ok, value)]() mutable {
      send_answer(label, generation, std::move(text));
    });
  };
  if (!message->args) {
    answer(false, message->args.error().message);
    return;
  }
  Caller caller{label, is_asset_url(view.window->page_url())};
  CommandCall call(message->command, std::move(message->args.value()), app_.shared_from_this(),
                   label, answer);
  router_->route(call, caller);
}

void PageBridge::page_started(const std::string& label, View& view, const std::string& page) {
  ++view.generation;
  view.page = page;
  view.outbox->clear();
  listeners_.clear_page(label);
  for (auto& service : app_.services()) {
    if (auto* observer = dynamic_cast<PageObserver*>(service.get())) observer->page_started(label);
  }
}

void PageBridge::send_answer(const std::string& label, std::uint64_t generation, std::string text) {
  auto it = views_.find(label);
  if (it == views_.end() || it->second.generation != generation) return;
  it->second.outbox->send_answer(page_answer_function(), std::move(text));
}

void PageBridge::deliver_event(const std::optional<std::string>& target, const std::string& event,
                               const Json& payload, const EventBudget::Hold& hold) {
  for (const auto& registration : listeners_.for_event(event)) {
    if (target && registration.page != *target) continue;
    auto it = views_.find(registration.page);
    if (it == views_.end()) continue;
    it->second.outbox->send_event(
        page_event_function(),
        event_message(registration.handler, event, registration.event_id, payload), hold);
  }
}

core::WindowControl* PageBridge::window_control(const std::string& label) {
  auto it = views_.find(label);
  return it == views_.end() ? nullptr : &it->second.window->control();
}

std::vector<std::string> PageBridge::window_labels() {
  std::vector<std::string> labels;
  for (const auto& [label, view] : views_) labels.push_back(label);
  return labels;
}

}  // namespace vemra::desktop
