#pragma once

#include <string>
#include <vector>

#include "core/autostart.h"
#include "core/commands.h"
#include "core/credential_store.h"
#include "core/desktop.h"
#include "core/hotkey.h"
#include "core/hotkey_rules.h"
#include "core/links.h"
#include "core/notifier.h"
#include "core/tray_presence.h"
#include "core/updater.h"
#include "core/window.h"
#include "core/window_rules.h"

namespace velmaro {

enum class Distribution { Direct, Store };

struct HostSettings {
  std::string version;
  std::string portal_origin;
  Distribution distribution = Distribution::Direct;
  bool dev_build = false;
  std::string os;
  std::string arch;
  std::string webview;
  GeometryFile geometry_file;
  // The arguments this process was started with (without the program's own path).
  std::vector<std::string> launch_arguments;
};

// The facilities the host drives. `autostart` and `updater` are absent in the store distribution;
// `hotkey` is absent where the desktop offers no global key grabs.
struct HostFacilities {
  MainWindow& window;
  EventSink& events;
  CredentialStore& credentials;
  Notifier& notifier;
  PageOpener& pages;
  Process& process;
  Autostart* autostart = nullptr;
  Updater* updater = nullptr;
};

inline constexpr std::string_view kMaximisedEvent = "desk://maximised";
inline constexpr std::string_view kLinkEvent = "desk://link";
inline constexpr std::string_view kToastClickEvent = "desk://toast-click";
inline constexpr std::string_view kNotificationEvent = "desk://notification";

// The portable half of the host: start-up steps, window rules, link hand-off, the hotkey toggle
// and every host command, over the facilities' interfaces. Window work is called on the window's
// thread; commands marked `Worker` may run elsewhere.
class Host {
 public:
  Host(HostSettings settings, HostFacilities facilities, TrayPresence& tray);

  const CommandTable& commands() const { return commands_; }
  PendingLink& pending_link() { return pending_link_; }
  const HotkeyProblem& hotkey_problem() const { return hotkey_problem_; }
  TrayPresence& tray() { return tray_; }

  void bring_forward();
  void restore_geometry();
  void save_geometry();
  // Saves the geometry, then ends the process with exit code 0.
  void quit();

  void on_close_request();
  void on_resized();
  void on_hotkey_pressed();
  void on_notification_clicked(const json& id, const json& extra);

  // Start-up step: registers the summon hotkey, or records why it could not be.
  void register_hotkey(Hotkey* hotkey);
  // The telephone links among `arguments`, each handed off in order; the last stays pending.
  void hand_off_links(const std::vector<std::string>& arguments);
  // A later launch of the application: its links are handed off, then the window comes forward.
  void on_second_launch(const std::vector<std::string>& arguments);

  // What a relaunch carries: the launch arguments without links already handed off, and
  // `--autostart` exactly when the window is hidden now.
  std::vector<std::string> restart_arguments();

 private:
  void hand_off(std::string link);
  void register_commands();
  json system_info();
  json hotkey_status() const;

  HostSettings settings_;
  HostFacilities facilities_;
  TrayPresence& tray_;
  PendingLink pending_link_;
  HotkeyProblem hotkey_problem_;
  CommandTable commands_;
};

}  // namespace velmaro
