#include "os/foreground_window.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "os/linux/proc_image_name.hpp"
#include "os/unicode_text.hpp"

// Xlib reports errors through one handler for the whole process (which the GTK
// main thread also relies on); XCB hands each error back to its caller, so the
// watcher thread queries other programs' windows through XCB.
#include "os/linux/x_connection.hpp"

namespace vemra::os {
namespace {

template <class T>
using Reply = std::unique_ptr<T, void (*)(void*)>;

struct Property {
  xcb_atom_t type = XCB_ATOM_NONE;
  std::uint8_t format = 0;
  std::string bytes;
};

// A property request sent at once; its reply is read by `take`, or dropped
// unread, so that several requests share one round trip.
class PropertyRequest {
 public:
  PropertyRequest(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
      : c_(c), sent_(name != XCB_ATOM_NONE) {
    // The length is counted in 32-bit units: far more than any title holds.
    if (sent_) cookie_ = xcb_get_property(c, 0, window, name, type, 0, 1u << 24);
  }
  ~PropertyRequest() {
    if (sent_) xcb_discard_reply(c_, cookie_.sequence);
  }
  PropertyRequest(const PropertyRequest&) = delete;
  PropertyRequest& operator=(const PropertyRequest&) = delete;

  std::optional<Property> take() {
    if (!sent_) return std::nullopt;
    sent_ = false;
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c_, cookie_, &error), std::free);
    std::free(error);
    if (!reply || reply->type == XCB_ATOM_NONE) return std::nullopt;
    const auto length = static_cast<std::size_t>(xcb_get_property_value_length(reply.get()));
    const auto* value = static_cast<const char*>(xcb_get_property_value(reply.get()));
    return Property{reply->type, reply->format, std::string(value, length)};
  }

 private:
  xcb_connection_t* c_;
  bool sent_;
  xcb_get_property_cookie_t cookie_{};
};

std::optional<std::uint32_t> cardinal(PropertyRequest& request) {
  auto property = request.take();
  if (!property || property->format != 32 || property->bytes.size() < 4) return std::nullopt;
  std::uint32_t value = 0;
  std::memcpy(&value, property->bytes.data(), sizeof value);
  return value;
}

std::string latin1_to_utf8(std::string_view bytes) {
  std::string out;
  for (const char byte : bytes) append_utf8(out, static_cast<unsigned char>(byte));
  return out;
}

// The window's title as UTF-8: _NET_WM_NAME (asked for already), else
// WM_NAME in the encodings that can be decoded without a locale.
std::string window_title(const linux_x::Connection& x, xcb_window_t window,
                         PropertyRequest& net_wm_name) {
  const xcb_atom_t utf8_string = x.atoms.utf8_string;
  const auto net_name = net_wm_name.take();
  if (net_name && net_name->format == 8 && !net_name->bytes.empty()) {
    return to_valid_utf8(net_name->bytes);
  }
  const auto name =
      PropertyRequest(x.xcb, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY).take();
  if (!name || name->format != 8) return {};
  if (name->type == XCB_ATOM_STRING) return latin1_to_utf8(name->bytes);
  if (utf8_string != XCB_ATOM_NONE && name->type == utf8_string) {
    return to_valid_utf8(name->bytes);
  }
  // Compound text without escape sequences is ISO 8859-1; with them it needs
  // the locale's converters, so such a title reads as empty.
  if (x.atoms.compound_text != XCB_ATOM_NONE && name->type == x.atoms.compound_text &&
      name->bytes.find('\x1b') == std::string::npos) {
    return latin1_to_utf8(name->bytes);
  }
  return {};
}

}  // namespace

std::optional<ForegroundApp> foreground_app() {
  const linux_x::Connection* x = linux_x::thread_connection();
  if (x == nullptr) return std::nullopt;

  PropertyRequest active(x->xcb, x->root, x->atoms.net_active_window, XCB_ATOM_WINDOW);
  const auto window = cardinal(active);
  if (!window || *window == XCB_WINDOW_NONE) return std::nullopt;

  // The title is asked for with the process id, in the same round trip; it is
  // read only once the image name is known.
  PropertyRequest pid_request(x->xcb, *window, x->atoms.net_wm_pid, XCB_ATOM_CARDINAL);
  PropertyRequest title_request(
      x->xcb, *window,
      x->atoms.utf8_string != XCB_ATOM_NONE ? x->atoms.net_wm_name : xcb_atom_t{XCB_ATOM_NONE},
      x->atoms.utf8_string);
  const auto pid = cardinal(pid_request);
  if (!pid || *pid == 0) return std::nullopt;

  const auto image = linux_proc::process_image_name(static_cast<long>(*pid));
  if (!image) return std::nullopt;
  std::string exe_name = lower_case(to_valid_utf8(*image));
  if (exe_name.empty()) return std::nullopt;

  std::string title = window_title(*x, *window, title_request);
  if (title.empty()) return std::nullopt;
  return ForegroundApp{std::move(exe_name), std::move(title)};
}

}  // namespace vemra::os
