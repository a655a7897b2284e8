#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/backend_window.hpp"
#include "desktop/bridge/page_listeners.hpp"
#include "desktop/bridge/page_outbox.hpp"
#include "desktop/command_groups/window_control.hpp"
#include "desktop/command_router.hpp"
#include "desktop/event_hub.hpp"

namespace vemra::desktop {

class DesktopApp;

// Connects each window's page to the native side: commands from the page's
// script (routed on the main thread), answers and events back as JSON texts
// passed to the page's functions. Every page load is numbered, so that an
// answer given late to a page that is gone never reaches its successor.
class PageBridge final : public core::WindowDirectory {
 public:
  // Routes to the application's services, its command handler and the
  // shell's built-in groups; takes over the page side of the event hub.
  PageBridge(DesktopApp& app, EventHub& events);
  ~PageBridge() override;

  // `key` is the secret the window's page script sends with every message.
  void attach(BackendWindow& window, const std::string& key);
  void on_message(const std::string& label, const std::string& text);

  core::WindowControl* window_control(const std::string& label) override;
  std::vector<std::string> window_labels() override;

 private:
  struct View {
    BackendWindow* window = nullptr;
    std::string key;
    std::string page;              // the script's name of the page load shown now
    std::uint64_t generation = 0;  // pages loaded in the window so far
    std::unique_ptr<PageOutbox> outbox;
  };

  void page_started(const std::string& label, View& view, const std::string& page);
  void deliver_event(const std::optional<std::string>& target, const std::string& event,
                     const Json& payload, const EventBudget::Hold& hold = {});
  void send_answer(const std::string& label, std::uint64_t generation, std::string text);

  DesktopApp& app_;
  PageListeners listeners_;
  std::vector<std::unique_ptr<Service>> groups_;
  std::unique_ptr<CommandRouter> router_;
  std::map<std::string, View> views_;
};

}  // namespace vemra::desktop
