#pragma once

#include <gio/gio.h>

#include <string>

#include "core/single_instance.h"
#include "platform/linux/handles.h"

namespace velmaro::linux_host {

// One instance per user: the GApplication unique name com.velmaro.desk on the session bus (a later
// launch forwards its command line and ends). Without a session bus, GApplication registers every
// launch as primary, so a Unix socket in the runtime folder stands in.
class LinuxSingleInstance : public SingleInstance {
 public:
  explicit LinuxSingleInstance(std::string program);
  ~LinuxSingleInstance() override;
  LinuxSingleInstance(const LinuxSingleInstance&) = delete;
  LinuxSingleInstance& operator=(const LinuxSingleInstance&) = delete;

  Result<Role> claim(const Arguments& arguments, std::function<void(Arguments)> on_launch) override;

 private:
  Result<Role> claim_socket(const Arguments& arguments);
  void deliver(Arguments arguments);
  static int on_command_line(GApplication* app, GApplicationCommandLine* command_line, gpointer self);
  static gboolean on_incoming(GSocketService* service, GSocketConnection* connection, GObject* source, gpointer self);

  std::string program_;
  std::function<void(Arguments)> on_launch_;
  GObjectPtr<GApplication> app_;
  GObjectPtr<GSocketService> service_;
  std::string socket_path_;
};

}  // namespace velmaro::linux_host
