#include "platform/linux/notifier.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <string>

#include "platform/linux/icon.h"

namespace velmaro::linux_host {
namespace {

constexpr const char* kAppIconName = "com.velmaro.desk";
// The freedesktop sound theme's name for an arriving message: the desktop's own chime, governed by
// the person's sound and do-not-disturb settings like any other application's.
constexpr const char* kMessageSound = "message-new-instant";
// A day of notifications nobody dismissed; older ones lose their click, never their place on screen.
constexpr std::size_t kMostLive = 200;

bool server_has(const char* capability) {
  GList* caps = notify_get_server_caps();
  bool found = false;
  for (GList* node = caps; node != nullptr; node = node->next) {
    found = found || std::string_view(static_cast<const char*>(node->data)) == capability;
  }
  g_list_free_full(caps, g_free);
  return found;
}

}  // namespace

struct LibnotifyNotifier::Sent {
  LibnotifyNotifier* owner;
  json id;
  json extra;
};

LibnotifyNotifier::LibnotifyNotifier(ClickHandler on_click) : on_click_(std::move(on_click)) {
  if (notify_is_initted() == FALSE) notify_init("Velmaro");
}

LibnotifyNotifier::~LibnotifyNotifier() {
  for (auto& notification : live_) g_signal_handlers_disconnect_by_data(notification.get(), this);
  live_.clear();
  notify_uninit();
}

NotificationPermission LibnotifyNotifier::permission() {
  // There is no prompt on this desktop: a notification service on the bus is the permission.
  char* name = nullptr;
  const gboolean present = notify_get_server_info(&name, nullptr, nullptr, nullptr);
  g_free(name);
  return present != FALSE ? NotificationPermission::Granted : NotificationPermission::Denied;
}

Status LibnotifyNotifier::send(const DesktopNotification& notification) {
  // Servers that read markup in the body would otherwise take a customer's "<b>" as formatting.
  std::string body = notification.body;
  if (server_has("body-markup")) {
    CharPtr escaped(g_markup_escape_text(body.c_str(), static_cast<gssize>(body.size())));
    body = escaped.get();
  }
  GtkIconTheme* theme = gtk_icon_theme_get_default();
  const bool named_icon = theme != nullptr && gtk_icon_theme_has_icon(theme, kAppIconName) != FALSE;
  auto shown =
      adopt(notify_notification_new(notification.title.c_str(), body.c_str(), named_icon ? kAppIconName : nullptr));
  NotifyNotification* n = shown.get();
  if (!named_icon) {
    auto icons = app_icon_pixbufs();
    if (!icons.empty()) notify_notification_set_image_from_pixbuf(n, icons.back().get());
  }
  notify_notification_set_hint(n, "desktop-entry", g_variant_new_string(kAppIconName));
  if (notification.sound == "Default") {
    notify_notification_set_hint(n, "sound-name", g_variant_new_string(kMessageSound));
  } else if (!notification.sound.empty()) {
    notify_notification_set_hint(n, "sound-name", g_variant_new_string(notification.sound.c_str()));
  }
  if (server_has("actions")) {
    auto* sent = new Sent{this, notification.id, notification.extra};
    notify_notification_add_action(n, "default", "Open Velmaro", on_action, sent,
                                   [](gpointer data) { delete static_cast<Sent*>(data); });
  }
  g_signal_connect(n, "closed", G_CALLBACK(on_closed), this);

  GErrorSlot error;
  if (notify_notification_show(n, error.out()) == FALSE) {
    g_signal_handlers_disconnect_by_data(n, this);
    return fail("The desktop could not show the notification (" + error.message() + ").");
  }
  live_.push_back(std::move(shown));
  while (live_.size() > kMostLive) {
    g_signal_handlers_disconnect_by_data(live_.front().get(), this);
    live_.pop_front();
  }
  return {};
}

void LibnotifyNotifier::on_action(NotifyNotification*, char* action, gpointer data) {
  const auto* sent = static_cast<const Sent*>(data);
  if (std::string_view(action) == "default" && sent->owner->on_click_) sent->owner->on_click_(sent->id, sent->extra);
}

void LibnotifyNotifier::on_closed(NotifyNotification* notification, gpointer self) {
  static_cast<LibnotifyNotifier*>(self)->forget(notification);
}

void LibnotifyNotifier::forget(NotifyNotification* notification) {
  // Dropped on the next turn of the loop: the action handler that closed it may still be running.
  auto found = std::find_if(live_.begin(), live_.end(), [&](const auto& n) { return n.get() == notification; });
  if (found == live_.end()) return;
  g_signal_handlers_disconnect_by_data(notification, this);
  g_idle_add(
      [](gpointer object) -> gboolean {
        g_object_unref(object);
        return G_SOURCE_REMOVE;
      },
      found->release());
  live_.erase(found);
}

}  // namespace velmaro::linux_host
