#include "os/desktop_notification.hpp"

#include <libnotify/notify.h>

#include <mutex>

namespace vemra::os {
namespace {

bool server_takes_markup() {
  GList* caps = notify_get_server_caps();
  bool markup = false;
  for (GList* item = caps; item != nullptr; item = item->next) {
    if (g_strcmp0(static_cast<const char*>(item->data), "body-markup") == 0) markup = true;
  }
  g_list_free_full(caps, g_free);
  return markup;
}

}  // namespace

Status show_desktop_notification(const std::string& app_name, const std::string& title,
                                 const std::string& body) {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  if (!notify_is_initted() && !notify_init(app_name.c_str())) {
    return Error{"cannot reach the notification service"};
  }
  // A server that reads markup in the body would take "<" and "&" as markup.
  gchar* shown_body =
      server_takes_markup() ? g_markup_escape_text(body.c_str(), -1) : g_strdup(body.c_str());
  NotifyNotification* notification = notify_notification_new(title.c_str(), shown_body, nullptr);
  g_free(shown_body);
  GError* error = nullptr;
  gboolean shown = notify_notification_show(notification, &error);
  g_object_unref(notification);
  if (!shown) {
    std::string text = error != nullptr ? error->message : "the notification was not shown";
    if (error != nullptr) g_error_free(error);
    return Error{text};
  }
  return {};
}

}  // namespace vemra::os
