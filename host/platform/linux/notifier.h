#pragma once

#include <libnotify/notify.h>

#include <deque>
#include <functional>

#include "core/notifier.h"
#include "platform/linux/handles.h"

namespace velmaro::linux_host {

// Desktop notifications through org.freedesktop.Notifications. A click (the default action)
// reaches `on_click` with the notification's id and extra, on the window's thread.
class LibnotifyNotifier : public Notifier {
 public:
  using ClickHandler = std::function<void(const json& id, const json& extra)>;

  explicit LibnotifyNotifier(ClickHandler on_click);
  ~LibnotifyNotifier() override;
  LibnotifyNotifier(const LibnotifyNotifier&) = delete;
  LibnotifyNotifier& operator=(const LibnotifyNotifier&) = delete;

  NotificationPermission permission() override;
  Status send(const DesktopNotification& notification) override;

 private:
  struct Sent;
  static void on_action(NotifyNotification* notification, char* action, gpointer sent);
  static void on_closed(NotifyNotification* notification, gpointer self);
  void forget(NotifyNotification* notification);

  ClickHandler on_click_;
  // Notifications still on screen, oldest first; their clicks need them alive.
  std::deque<GObjectPtr<NotifyNotification>> live_;
};

}  // namespace velmaro::linux_host
