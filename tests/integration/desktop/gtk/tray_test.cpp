// The GTK tray backend on a virtual desktop with a tray host (run under
// scripts/with-desktop.sh): a status icon docked by XEmbed, its menu, its
// click events and its image and tooltip changes, as the X server shows them.

#include "desktop/gtk/tray.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "desktop/gtk/gtk_desktop_app.hpp"
#include "desktop/gtk/tray_menu.hpp"
#include "support/linux/child_process.hpp"
#include "support/linux/x_desktop.hpp"

namespace vemra::desktop::gtk {
namespace {

using namespace std::chrono_literals;
using testing::find_nested;

bool pump_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s) {
  return testing::eventually(
      [&] {
        while (gtk_events_pending()) gtk_main_iteration();
        return condition();
      },
      timeout);
}

Image solid(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  Image image{32, 32, {}};
  for (int i = 0; i < 32 * 32; ++i) image.rgba.insert(image.rgba.end(), {r, g, b, 255});
  return image;
}

// The colour at the middle of a window, as a screenshot shows it (a place beyond the screen's edge
// reads as white).
std::string colour_at_middle(const testing::XWindow& w) {
  std::string pixel = testing::run_command(
      "import -window root -crop 1x1+" + std::to_string(w.x + w.width / 2) + "+" +
      std::to_string(w.y + w.height / 2) + " -depth 8 txt:- 2>/dev/null | tail -1");
  auto hash = pixel.find('#');
  return hash == std::string::npos ? pixel : pixel.substr(hash, 7);
}

class TrayOnTheDesktop : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under scripts/with-desktop.sh";
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  }

  void SetUp() override {
    for (auto [id, text] : {std::pair{"open", "Abrir Vemra"},
                            std::pair{"settings", "Configurações"}, std::pair{"quit", "Sair"}}) {
      auto item = app->create_menu_item({id, text, true, std::nullopt});
      ASSERT_TRUE(item);
      items.push_back(item.value());
    }
    auto made = app->create_menu(items);
    ASSERT_TRUE(made);
    menu = made.value();
  }

  std::shared_ptr<TrayIcon> make_icon(const std::string& id, const std::string& tooltip) {
    TrayIconSpec spec;
    spec.id = id;
    spec.image = solid(200, 0, 0);
    spec.tooltip = tooltip;
    spec.menu = menu;
    spec.menu_on_left_click = false;
    spec.on_menu_event = [this](App&, const std::string& item) { chosen.push_back(item); };
    spec.on_tray_event = [this](App&, const TrayEvent& event) { events.push_back(event); };
    auto icon = app->create_tray_icon(std::move(spec));
    EXPECT_TRUE(icon) << (icon ? "" : icon.error().message);
    return icon ? icon.value() : nullptr;
  }

  std::optional<testing::XWindow> docked(const std::string& name) {
    std::optional<testing::XWindow> found;
    pump_until([&] { return (found = find_nested("panel", name)).has_value(); });
    return found;
  }

  // The colour at the middle of the icon docked as `name`, where it is now: an icon is in the
  // tray before the tray host has made room for it, and is moved and sized afterwards.
  std::string colour_of_docked(const std::string& name) {
    auto found = find_nested("panel", name);
    if (!found) return "not docked";
    return colour_at_middle(*found) + " at " + std::to_string(found->width) + "x" +
           std::to_string(found->height) + "+" + std::to_string(found->x) + "+" +
           std::to_string(found->y);
  }

  bool menu_mapped() const {
    return gtk_widget_get_mapped(std::dynamic_pointer_cast<GtkTrayMenu>(menu)->widget());
  }

  // The application without windows: only its tray icons and menus are used.
  std::shared_ptr<GtkDesktopApp> app =
      std::make_shared<GtkDesktopApp>(ApplicationBuilder{}, context::AppContext{});
  std::vector<std::shared_ptr<MenuItem>> items;
  std::shared_ptr<Menu> menu;
  std::vector<std::string> chosen;
  std::vector<TrayEvent> events;
};

TEST_F(TrayOnTheDesktop, TheMenuHoldsTheItemsInOrderWithTheirTexts) {
  auto* gtk_menu = std::dynamic_pointer_cast<GtkTrayMenu>(menu)->widget();
  GList* children = gtk_container_get_children(GTK_CONTAINER(gtk_menu));
  std::vector<std::string> labels;
  for (GList* node = children; node != nullptr; node = node->next) {
    labels.push_back(gtk_menu_item_get_label(GTK_MENU_ITEM(node->data)));
  }
  g_list_free(children);
  EXPECT_EQ(labels, (std::vector<std::string>{"Abrir Vemra", "Configurações", "Sair"}));
}

TEST_F(TrayOnTheDesktop, AnIconDocksIsFoundByItsIdAndChangesImageAndTooltip) {
  auto icon = make_icon("main", "vemra-tray-test");
  ASSERT_TRUE(icon);
  EXPECT_EQ(app->find_tray_icon("main"), icon);
  EXPECT_EQ(app->find_tray_icon("other"), nullptr);
  ASSERT_TRUE(docked("vemra-tray-test"));
  EXPECT_TRUE(pump_until([&] {
    return colour_of_docked("vemra-tray-test").starts_with("#C80000");
  })) << colour_of_docked("vemra-tray-test");

  ASSERT_TRUE(icon->set_image(solid(0, 0, 200)));
  EXPECT_TRUE(pump_until([&] {
    return colour_of_docked("vemra-tray-test").starts_with("#0000C8");
  })) << colour_of_docked("vemra-tray-test");

  ASSERT_TRUE(icon->set_tooltip("Projeto Casa Azul"));
  EXPECT_TRUE(docked("Projeto Casa Azul"));
}

TEST_F(TrayOnTheDesktop, ClicksCarryButtonStateAndTheIconsRectangle) {
  auto icon = make_icon("clicks", "vemra-tray-clicks");
  ASSERT_TRUE(docked("vemra-tray-clicks"));
  // A user clicks an icon that has settled.
  testing::TrayIconSettling settling("vemra-tray-clicks");
  ASSERT_TRUE(pump_until([&] { return settling.settled(); }));
  const auto window = settling.icon();
  const int x = window->x + window->width / 2;
  const int y = window->y + window->height / 2;

  testing::click(x, y, 1);
  ASSERT_TRUE(pump_until([&] { return events.size() >= 2; }));
  EXPECT_FALSE(menu_mapped()) << "a left click opens no menu";
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].button_state, ButtonState::down);
  EXPECT_EQ(events[1].button_state, ButtonState::up);
  for (const auto& event : events) {
    EXPECT_EQ(event.id, "clicks");
    EXPECT_EQ(event.kind, TrayEventKind::click);
    EXPECT_EQ(event.button, MouseButton::left);
    EXPECT_EQ(event.rect.position, ScreenPosition(PhysicalPosition{window->x, window->y}));
    // The icon's image may take less than the whole slot the tray host gives it.
    EXPECT_GT(event.rect.size.width, 0u);
    EXPECT_LE(event.rect.size.width, static_cast<std::uint32_t>(window->width));
    EXPECT_EQ(event.rect.size.height, static_cast<std::uint32_t>(window->height));
    EXPECT_EQ(event.pointer, ScreenPosition(PhysicalPosition{x, y}));
  }

  events.clear();
  testing::click(x, y, 2);
  ASSERT_TRUE(pump_until([&] { return events.size() >= 2; }));
  EXPECT_EQ(events[1].button, MouseButton::middle);
  EXPECT_FALSE(menu_mapped());

  events.clear();
  testing::click(x, y, 3);
  ASSERT_TRUE(pump_until([&] { return events.size() >= 2 && menu_mapped(); }));
  EXPECT_EQ(events[1].button, MouseButton::right);
  EXPECT_EQ(events[1].button_state, ButtonState::up);

  testing::press_keys("Down Down Return");
  ASSERT_TRUE(pump_until([&] { return !chosen.empty(); }));
  EXPECT_EQ(chosen, (std::vector<std::string>{"settings"}));
  EXPECT_TRUE(pump_until([&] { return !menu_mapped(); }));
}

}  // namespace
}  // namespace vemra::desktop::gtk
