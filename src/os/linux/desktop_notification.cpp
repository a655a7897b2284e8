#include "os/desktop_notification.hpp"

#include <libnotify/notify.h>

#include <memory>
#include <mutex>

#include "os/linux/glib_owner.hpp"

namespace vemra::os {
namespace {

// A list of texts, each freed with the list.
struct FreeTexts {
  void operator()(GList* list) const { g_list_free_full(list, g_free); }
};

bool server_takes_markup() {
  const std::unique_ptr<GList, FreeTexts> caps(notify_get_server_caps());
  bool markup = false;
  for (GList* item = caps.get(); item != nullptr; item = item->next) {
    if (g_strcmp0(static_cast<const char*>(item->data), "body-markup") == 0) markup = true;
  }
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
  g_autofree gchar* shown_body =
      server_takes_markup() ? g_markup_escape_text(body.c_str(), -1) : g_strdup(body.c_str());
  GObjectPtr<NotifyNotification> notification(
      notify_notification_new(title.c_str(), shown_body, nullptr));
  g_autoptr(GError) error = nullptr;
  if (!notify_notification_show(notification.get(), &error)) {
    return error_from_glib(error, "the notification was not shown");
  }
  return {};
}

}  // namespace vemra::os
