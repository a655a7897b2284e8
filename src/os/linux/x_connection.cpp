#include "os/linux/x_connection.hpp"

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace vemra::os::linux_x {
namespace {

// One round trip for all the names: every request is sent before the first
// reply is read.
Atoms intern_atoms(xcb_connection_t* c) {
  Atoms atoms;
  const std::array<std::pair<std::string_view, xcb_atom_t*>, 5> names = {{
      {"_NET_ACTIVE_WINDOW", &atoms.net_active_window},
      {"_NET_WM_PID", &atoms.net_wm_pid},
      {"_NET_WM_NAME", &atoms.net_wm_name},
      {"UTF8_STRING", &atoms.utf8_string},
      {"COMPOUND_TEXT", &atoms.compound_text},
  }};
  std::array<xcb_intern_atom_cookie_t, names.size()> cookies{};
  for (std::size_t i = 0; i < names.size(); ++i) {
    const auto name = names[i].first;
    cookies[i] = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data());
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::unique_ptr<xcb_intern_atom_reply_t, void (*)(void*)> reply(
        xcb_intern_atom_reply(c, cookies[i], nullptr), std::free);
    if (reply) *names[i].second = reply->atom;
  }
  return atoms;
}

class KeptConnection {
 public:
  KeptConnection() = default;
  KeptConnection(const KeptConnection&) = delete;
  KeptConnection& operator=(const KeptConnection&) = delete;
  ~KeptConnection() { close(); }

  const Connection* get() {
    const char* display = std::getenv("DISPLAY");
    const std::string wanted = display ? display : "";
    if (connection_.xcb != nullptr &&
        (xcb_connection_has_error(connection_.xcb) || wanted != display_name_)) {
      close();
    }
    if (connection_.xcb == nullptr && !open(wanted)) return nullptr;
    return &connection_;
  }

 private:
  bool open(const std::string& display_name) {
    int screen_number = 0;
    xcb_connection_t* c =
        xcb_connect(display_name.empty() ? nullptr : display_name.c_str(), &screen_number);
    // A failed connect still hands back an object, which must be freed.
    if (xcb_connection_has_error(c)) {
      xcb_disconnect(c);
      return false;
    }
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screen_number && screens.rem > 0; ++i) xcb_screen_next(&screens);
    if (screens.rem == 0 || screens.data == nullptr) {
      xcb_disconnect(c);
      return false;
    }
    connection_ = Connection{c, screens.data->root, intern_atoms(c)};
    display_name_ = display_name;
    return true;
  }

  void close() {
    if (connection_.xcb != nullptr) xcb_disconnect(connection_.xcb);
    connection_ = Connection{};
  }

  Connection connection_;
  std::string display_name_;
};

}  // namespace

const Connection* thread_connection() {
  thread_local KeptConnection kept;
  return kept.get();
}

}  // namespace vemra::os::linux_x
