// The real program on a virtual desktop with a window manager and a tray host
// (run under scripts/with-desktop.sh): its tray icon, menu and panel as a user
// meets them, read back with the X tools.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "desktop/app.hpp"
#include "shell/panel.hpp"
#include "shell/tray_handlers.hpp"
#include "support/linux/child_process.hpp"
#include "support/linux/x_desktop.hpp"

namespace vemra::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kTitle = "Vemra Tandem";

// The work area of the desktop as its window manager publishes it.
desktop::PhysicalRect published_work_area() {
  const std::string text = run_command("xprop -root _NET_WORKAREA");
  int x = 0, y = 0;
  unsigned width = 0, height = 0;
  const auto equals = text.find('=');
  if (equals == std::string::npos ||
      std::sscanf(text.c_str() + equals + 1, " %d, %d, %u, %u", &x, &y, &width, &height) != 4) {
    ADD_FAILURE() << "no work area published: " << text;
  }
  return {{x, y}, {width, height}};
}

fs::path bin_dir() {
  return fs::read_symlink("/proc/self/exe").parent_path();
}

// One run of the program with a home of its own, in which the default
// browser is a script that notes the addresses it is asked to open.
class Program {
 public:
  explicit Program(fs::path executable = bin_dir() / "vemra-tandem")
      : folder_("vemra-program"), dir_(folder_.path()) {
    const fs::path apps = dir_ / "data/applications";
    fs::create_directories(apps);
    fs::create_directories(dir_ / "config");
    const fs::path browser = dir_ / "browser.sh";
    std::ofstream(browser) << "#!/bin/sh\necho \"$1\" >> " << (dir_ / "opened-urls").string()
                           << "\n";
    fs::permissions(browser, fs::perms::owner_all);
    std::ofstream(apps / "vemra-test-browser.desktop")
        << "[Desktop Entry]\nType=Application\nName=Test browser\nExec=" << browser.string()
        << " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n";
    std::ofstream(dir_ / "config/mimeapps.list")
        << "[Default Applications]\nx-scheme-handler/http=vemra-test-browser.desktop\n"
           "x-scheme-handler/https=vemra-test-browser.desktop\n";

    SpawnOptions options;
    options.env = {{"HOME", (dir_ / "home").string()},
                   {"XDG_DATA_HOME", (dir_ / "data").string()},
                   {"XDG_CONFIG_HOME", (dir_ / "config").string()}};
    options.stderr_path = (dir_ / "stderr").string();
    pid_ = spawn_process({executable.string()}, options);
  }

  ~Program() { stop_process(pid_); }

  std::optional<int> wait(std::chrono::milliseconds timeout) {
    auto code = wait_for_exit(pid_, timeout);
    if (code) pid_ = -1;
    return code;
  }
  std::string error_output() const { return read_text((dir_ / "stderr").string()); }
  std::string opened_urls() const { return read_text((dir_ / "opened-urls").string()); }

 private:
  TempFolder folder_;
  fs::path dir_;
  pid_t pid_ = -1;
};

class ProgramOnTheDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under scripts/with-desktop.sh";
    // The previous program's icon has left the tray.
    ASSERT_TRUE(eventually([] { return !find_nested("panel", kTitle); }));
    program_ = std::make_unique<Program>();
    ASSERT_TRUE(eventually([&] { return (icon_ = find_nested("panel", kTitle)).has_value(); }, 20s))
        << "the tray icon did not dock; program output:\n"
        << program_->error_output();
    // A user clicks an icon that has settled.
    TrayIconSettling settling(kTitle);
    ASSERT_TRUE(eventually([&] { return settling.settled(); }));
    icon_ = settling.icon();
    ASSERT_TRUE(eventually([&] {
      for (const auto& w : window_tree()) {
        if (w.name == kTitle && w.width == 360 && w.height == 540) panel_id_ = w.id;
      }
      return !panel_id_.empty();
    }));
  }

  void TearDown() override { program_.reset(); }

  XWindowState panel() const { return window_state(panel_id_).value_or(XWindowState{}); }
  bool panel_viewable() const { return panel().viewable; }
  void click_icon(int button) const {
    click(icon_->x + icon_->width / 2, icon_->y + icon_->height / 2, button);
  }
  // A mapped popup of the program other than the panel: its menu.
  std::optional<XWindow> open_menu() const {
    for (const auto& w : window_tree()) {
      if (w.name != "vemra-tandem" || w.height < 40 || w.width < 60) continue;
      auto state = window_state(w.id);
      if (!state || !state->viewable) continue;
      // The place from the same reading that saw it shown: the tree's may
      // be from before the menu was moved to the pointer.
      XWindow menu = w;
      menu.x = state->x;
      menu.y = state->y;
      menu.width = state->width;
      menu.height = state->height;
      return menu;
    }
    return std::nullopt;
  }
  void choose_menu_item(int position) {
    click_icon(3);
    ASSERT_TRUE(eventually([&] { return open_menu().has_value(); }));
    std::string keys;
    for (int i = 0; i < position; ++i) keys += "Down ";
    press_keys(keys + "Return");
  }

  std::unique_ptr<Program> program_;
  std::optional<XWindow> icon_;
  std::string panel_id_;
};

TEST_F(ProgramOnTheDesktop, TheIconDocksInTheTrayWithTheProductNameAndThePanelStartsHidden) {
  EXPECT_EQ(icon_->name, "Vemra Tandem");
  EXPECT_GT(icon_->width, 0);
  EXPECT_FALSE(panel_viewable());
}

TEST_F(ProgramOnTheDesktop, ALeftClickPlacesThePanelAboveTheIconAndASecondHidesIt) {
  click_icon(1);
  ASSERT_TRUE(eventually([&] { return panel_viewable(); }));
  const auto shown = panel();
  const desktop::PhysicalRect area = published_work_area();
  const auto expected = shell::panel_position_above(
      desktop::PhysicalPosition{icon_->x, icon_->y},
      {static_cast<std::uint32_t>(shown.width), static_cast<std::uint32_t>(shown.height)}, area);
  EXPECT_EQ(shown.width, 360);
  EXPECT_EQ(shown.height, 540);
  EXPECT_EQ(shown.x, expected.x);
  EXPECT_EQ(shown.y, expected.y);
  // The tray is in the bottom-right corner: where half of the panel would
  // reach past the screen's right edge, its right edge is the work area's.
  ASSERT_GT(icon_->x - 180 + 360, area.position.x + static_cast<int>(area.size.width));
  EXPECT_EQ(shown.x + shown.width, area.position.x + static_cast<int>(area.size.width));
  EXPECT_EQ(shown.y, icon_->y - 540 - 8);
  EXPECT_FALSE(open_menu()) << "a left click opens no menu";

  click_icon(1);
  ASSERT_TRUE(eventually([&] { return !panel_viewable(); }));

  click_icon(1);
  ASSERT_TRUE(eventually([&] { return panel_viewable(); }));
  EXPECT_EQ(panel().x, expected.x);
  EXPECT_EQ(panel().y, expected.y);
}

TEST_F(ProgramOnTheDesktop, ThePanelHidesWhenAnotherWindowTakesTheFocus) {
  click_icon(1);
  ASSERT_TRUE(eventually([&] { return panel_viewable(); }));
  pid_t other = spawn_process({"xmessage", "-name", "vemra-test-other", "outra janela"});
  ASSERT_TRUE(eventually(
      [] { return !run_command("xdotool search --name '^vemra-test-other$'").empty(); }));
  run_command("xdotool search --name '^vemra-test-other$' windowactivate");
  EXPECT_TRUE(eventually([&] { return !panel_viewable(); }));
  stop_process(other);
}

TEST_F(ProgramOnTheDesktop, ARightClickOpensTheMenuAtThePointer) {
  const int px = icon_->x + icon_->width / 2;
  const int py = icon_->y + icon_->height / 2;
  click_icon(3);
  std::optional<XWindow> menu;
  ASSERT_TRUE(eventually([&] { return (menu = open_menu()).has_value(); }));
  // The menu has a corner at the pointer (it opens up and to the left near the screen's corner).
  const bool corner_x = std::abs(menu->x - px) <= 2 || std::abs(menu->x + menu->width - px) <= 2;
  const bool corner_y = std::abs(menu->y - py) <= 2 || std::abs(menu->y + menu->height - py) <= 2;
  EXPECT_TRUE(corner_x && corner_y)
      << menu->x << "," << menu->y << " " << menu->width << "x" << menu->height;
  EXPECT_FALSE(panel_viewable());
  press_keys("Escape");
  EXPECT_TRUE(eventually([&] { return !open_menu(); }));
}

// The items in their order: "Abrir Vemra", "Configurações", "Sair".
TEST_F(ProgramOnTheDesktop, TheFirstItemOpensTheWebOfficeInTheBrowser) {
  choose_menu_item(1);
  EXPECT_TRUE(eventually([&] { return !program_->opened_urls().empty(); }));
  EXPECT_EQ(program_->opened_urls(), std::string(shell::WEB_OFFICE_ADDRESS) + "\n");
  EXPECT_FALSE(panel_viewable());
}

TEST_F(ProgramOnTheDesktop, TheSecondItemShowsThePanelWhereItWasLastPlaced) {
  click_icon(1);
  ASSERT_TRUE(eventually([&] { return panel_viewable(); }));
  const auto placed = panel();
  click_icon(1);
  ASSERT_TRUE(eventually([&] { return !panel_viewable(); }));

  choose_menu_item(2);
  ASSERT_TRUE(eventually([&] { return panel_viewable(); }));
  EXPECT_TRUE(program_->opened_urls().empty());
  EXPECT_EQ(panel().x, placed.x);
  EXPECT_EQ(panel().y, placed.y);
}

TEST_F(ProgramOnTheDesktop, TheThirdItemEndsTheProgramWithZero) {
  choose_menu_item(3);
  EXPECT_EQ(program_->wait(10s), 0);
  EXPECT_TRUE(eventually([] { return !find_nested("panel", kTitle); }));
}

// An installed copy whose "normal" tray image is missing: start-up ends with
// the setup failure after both monitor threads were started. The debugger
// notes each thread start and the exit code.
// A copy of the installed layout (bin/ beside share/vemra-tandem/) in a temporary folder.
fs::path installed_copy(const TempFolder& folder) {
  const fs::path& copy = folder.path();
  fs::create_directories(copy / "bin");
  fs::copy_file(bin_dir() / "vemra-tandem", copy / "bin/vemra-tandem");
  fs::copy(bin_dir().parent_path() / "share", copy / "share", fs::copy_options::recursive);
  return copy;
}

TEST(ProgramStartUp, AMissingNormalImageEndsStartUpWith101AfterTheThreadsStarted) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under scripts/with-desktop.sh";
  const TempFolder folder("vemra-installed");
  const fs::path copy = installed_copy(folder);
  const fs::path normal = copy / "share/vemra-tandem/icons/tray/normal.png";
  ASSERT_TRUE(fs::remove(normal));

  std::ofstream(copy / "gdb.cmd") << "set pagination off\n"
                                     "set breakpoint pending on\n"
                                     "break vemra::os::spawn_named_thread\n"
                                     "commands\nsilent\nprintf \"[monitor thread started]\\n\"\n"
                                     "continue\nend\n"
                                     // the exit code as the program asks for it: gdb 13 may
                                     // fail on its own report of the exit when the machine is
                                     // loaded ("wait returned unexpected status 0x6500")
                                     "catch syscall exit_group\n"
                                     "commands\nsilent\nprintf \"[exit_group %d]\\n\", $rdi\n"
                                     "continue\nend\n"
                                     "run\n";
  SpawnOptions options;
  options.stdout_path = (copy / "output").string();
  options.stderr_path = (copy / "output").string() + ".err";
  pid_t gdb = spawn_process({"gdb", "-batch", "-nx", "-x", (copy / "gdb.cmd").string(), "--args",
                             (copy / "bin/vemra-tandem").string()},
                            options);
  // On a loaded machine gdb 13 at times stays on after its program has ended:
  // once the exit is reported, gdb gets a few seconds to end too, then is ended.
  std::optional<int> gdb_exit;
  const bool exit_reported = eventually(
      [&] {
        gdb_exit = wait_for_exit(gdb, 0s);
        return gdb_exit ||
               read_text((copy / "output").string()).find("[exit_group ") != std::string::npos;
      },
      40s, 100ms);
  if (!gdb_exit && exit_reported) gdb_exit = wait_for_exit(gdb, 5s);
  if (!gdb_exit) stop_process(gdb);
  const std::string out = read_text((copy / "output").string());
  const std::string err = read_text((copy / "output").string() + ".err");

  const std::string expected = "Failed to setup app: error encountered during setup hook: " +
                               std::string("Failed to open file “") + normal.string() + "”";
  const auto failure_at = err.find(expected);
  EXPECT_NE(failure_at, std::string::npos) << err;
  EXPECT_NE(out.find("[exit_group 101]"), std::string::npos) << out;
  const auto first = out.find("[monitor thread started]");
  ASSERT_NE(first, std::string::npos) << out;
  EXPECT_NE(out.find("[monitor thread started]", first + 1), std::string::npos) << out;
  EXPECT_FALSE(find_nested("panel", kTitle)) << "no tray icon is left behind";
}

TEST(ProgramStartUp, AnUndecodableNormalImageEndsStartUpWith101) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under scripts/with-desktop.sh";
  const TempFolder folder("vemra-installed");
  const fs::path copy = installed_copy(folder);
  std::ofstream(copy / "share/vemra-tandem/icons/tray/normal.png", std::ios::trunc)
      << "not an image";
  SpawnOptions options;
  options.stderr_path = (copy / "stderr").string();
  pid_t pid = spawn_process({(copy / "bin/vemra-tandem").string()}, options);
  auto code = wait_for_exit(pid, 30s);
  if (!code) stop_process(pid);
  EXPECT_EQ(code, 101);
  const std::string err = read_text((copy / "stderr").string());
  EXPECT_NE(err.find("Failed to setup app: error encountered during setup hook: "),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("normal.png"), std::string::npos) << err;
  EXPECT_EQ(err.find("estado de bandeja desconhecido"), std::string::npos) << err;
}

}  // namespace
}  // namespace vemra::testing
