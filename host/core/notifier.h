#pragma once

#include <string>

#include "core/json_input.h"
#include "core/result.h"

namespace velmaro {

enum class NotificationPermission { Granted, Denied, Default };

struct DesktopNotification {
  json id;  // the UI's own number for it, handed back on a click
  std::string title;
  std::string body;
  std::string sound;  // "Default" for the system's own message sound, "" for none
  json extra;         // object or null, handed back on a click
};

// Desktop notifications. A click on one (its default action) is reported through the callback the
// platform's implementation is given when it is made, with the notification's id and extra.
class Notifier {
 public:
  virtual ~Notifier() = default;
  virtual NotificationPermission permission() = 0;
  virtual Status send(const DesktopNotification& notification) = 0;
};

}  // namespace velmaro
