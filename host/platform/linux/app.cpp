#include "platform/linux/app.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <sys/utsname.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/build_config.h"
#include "core/csp.h"
#include "core/host.h"
#include "core/log.h"
#include "platform/linux/autostart.h"
#include "platform/linux/bridge.h"
#include "platform/linux/credential_store.h"
#include "platform/linux/desktop.h"
#include "platform/linux/hotkey.h"
#include "platform/linux/icon.h"
#include "platform/linux/notifier.h"
#include "platform/linux/single_instance.h"
#include "platform/linux/tray.h"
#include "platform/linux/updater_linux.h"
#include "platform/linux/web_view.h"
#include "platform/linux/window.h"

namespace velmaro::linux_host {
namespace {

constexpr std::string_view kAutostartFlag = "--autostart";
constexpr std::string_view kAutomationFlag = "--automation";
constexpr std::string_view kInstallFlag = "--install";

bool has(const std::vector<std::string>& arguments, std::string_view flag) {
  return std::find(arguments.begin(), arguments.end(), flag) != arguments.end();
}

std::string machine_arch() {
  utsname name{};
  if (uname(&name) != 0) return "unknown";
  return name.machine;
}

std::string user_folder(const char* base) {
  CharPtr folder(g_build_filename(base, "com.velmaro.desk", nullptr));
  return folder.get();
}

GeometryFile geometry_file() {
  const char* config = g_get_user_config_dir();
  if (config == nullptr || *config == '\0') return std::nullopt;
  return std::filesystem::path(user_folder(config)) / "window.json";
}

// The end of the desktop session and `kill` both arrive as signals: the window's place is saved
// as Quit saves it.
gboolean on_end_signal(gpointer host) {
  static_cast<Host*>(host)->quit();
  return G_SOURCE_CONTINUE;
}

void tune_web_view_environment() {
  // WebKitGTK 2.42+ draws through DMA-BUF buffers by default; on software GL (no GPU, Xvfb,
  // remote desktops) that path costs about 60 MB and 150 ms at start for nothing. Honoured only
  // when nobody set the variable; can go when WebKit picks the shared-memory path by itself there.
  g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
}

}  // namespace

int run(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  const std::string executable = executable_path();
  if (has(arguments, kInstallFlag)) return install_desktop_entry(executable);
  const bool start_hidden = has(arguments, kAutostartFlag);
  const bool automation = has(arguments, kAutomationFlag);

  wait_for_predecessor();
  g_set_prgname("com.velmaro.desk");
  g_set_application_name("Velmaro");

  // 1. The single-instance guard comes first: a second launch hands over its arguments and ends
  // before it has a window or a tray icon.
  std::function<void(SingleInstance::Arguments)> on_launch;
  std::vector<SingleInstance::Arguments> early_launches;
  LinuxSingleInstance instance(argc > 0 ? argv[0] : "velmaro-desk");
  const auto role = instance.claim(arguments, [&](SingleInstance::Arguments later) {
    if (on_launch) {
      on_launch(std::move(later));
    } else {
      early_launches.push_back(std::move(later));
    }
  });
  if (!role) log_failure("checking for a running Velmaro", role.error().sentence);
  if (role && role.value() == SingleInstance::Role::Forwarded) return 0;

  // X11 first: window placement, the summon hotkey and the tray fallback need it; Wayland
  // sessions run it through XWayland.
  gdk_set_allowed_backends("x11,*");
  tune_web_view_environment();
  if (gtk_init_check(&argc, &argv) == FALSE) {
    std::fprintf(stderr, "velmaro-desk: there is no display to open the window on (is DISPLAY set?)\n");
    return 1;
  }

  const BuildConfig& config = kBuildConfig;
  int exit_code = 0;
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  const auto end_loop = [&](int code) {
    exit_code = code;
    g_main_loop_quit(loop);
  };

  std::unique_ptr<Host> host;
  const auto icons = app_icon_pixbufs();
  LinuxWindow window(icons, {[&] {
                               if (host) host->on_close_request();
                             },
                             [&] {
                               if (host) host->on_resized();
                             }});

  WebViewOptions web_options;
  web_options.assets = kUiAssets;
  web_options.portal_origin = std::string(config.portal_origin);
  web_options.dev_build = config.dev_build;
  web_options.content_security_policy = content_security_policy(config.portal_origin, config.dev_build);
  web_options.automation = automation;
  web_options.version = std::string(config.version);
  web_options.data_dir = user_folder(g_get_user_data_dir());
  web_options.cache_dir = user_folder(g_get_user_cache_dir());
  DesktopPages pages;
  web_options.open_outside = [&pages](const std::string& url) {
    if (const Status opened = pages.open(url); !opened)
      log_failure("opening a page in the browser", opened.error().sentence);
  };
  WebView web(std::move(web_options));
  window.set_content(web.widget());
  Bridge bridge(web);

  // 2-4. Host-wide state, the facilities and the commands.
  HostSettings settings;
  settings.version = std::string(config.version);
  settings.portal_origin = std::string(config.portal_origin);
  settings.distribution = config.distribution;
  settings.dev_build = config.dev_build;
  settings.os = "linux";
  settings.arch = machine_arch();
  settings.webview = "WebKitGTK";
  settings.geometry_file = geometry_file();
  settings.launch_arguments = arguments;

  SecretServiceStore credentials;
  LinuxProcess process(executable, end_loop);
  // The store distribution is started and updated by the store: neither facility exists there.
  std::unique_ptr<XdgAutostart> autostart;
  std::unique_ptr<LinuxUpdater> updater;
  if (config.distribution == Distribution::Direct) {
    autostart = std::make_unique<XdgAutostart>(executable);
    updater = std::make_unique<LinuxUpdater>(
        updater_settings(config.portal_origin, config.version, config.update_public_key));
  }
  LibnotifyNotifier notifier([&](const json& id, const json& extra) {
    if (host) host->on_notification_clicked(id, extra);
  });
  TrayPresence presence(app_icon_rgba());
  HostFacilities facilities{window, bridge, credentials, notifier, pages, process};
  facilities.autostart = autostart.get();
  facilities.updater = updater.get();
  host = std::make_unique<Host>(std::move(settings), facilities, presence);
  bridge.set_commands(&host->commands());
  web.load();

  // 5.1 The tray: there is no application without its presence there.
  const auto when_running = [&host](void (Host::*action)()) {
    return [&host, action] {
      if (host) (host.get()->*action)();
    };
  };
  auto tray = LinuxTray::create(
      {when_running(&Host::bring_forward), when_running(&Host::bring_forward), when_running(&Host::quit)});
  if (!tray) {
    std::fprintf(stderr, "velmaro-desk: %s\n", tray.error().sentence.c_str());
    return 1;
  }
  presence.attach(tray.value().get());
  presence.refresh();

  // 5.2 Notification clicks already reach the host through the notifier.
  // 5.3 Links: later launches, then the ones this process was started with.
  on_launch = [&](SingleInstance::Arguments later) {
    if (host) host->on_second_launch(later);
  };
  for (auto& later : early_launches) on_launch(std::move(later));
  early_launches.clear();
  host->hand_off_links(arguments);

  // 5.4 The summon hotkey.
  X11Hotkey hotkey;
  host->register_hotkey(&hotkey);

  // 5.5-5.6 The saved place, then the window unless started for the tray only.
  host->restore_geometry();
  if (!start_hidden) host->bring_forward();

  const guint term = g_unix_signal_add(SIGTERM, on_end_signal, host.get());
  const guint interrupt = g_unix_signal_add(SIGINT, on_end_signal, host.get());
  const guint hangup = g_unix_signal_add(SIGHUP, on_end_signal, host.get());

  g_main_loop_run(loop);

  g_source_remove(term);
  g_source_remove(interrupt);
  g_source_remove(hangup);
  g_main_loop_unref(loop);
  // Whatever the window, tray or notifier still report while they are torn down reaches no host.
  on_launch = nullptr;
  bridge.set_commands(nullptr);
  (void)window.hide();
  host.reset();
  return exit_code;
}

}  // namespace velmaro::linux_host
