/*
 * Declares the Linux tray: a private constructor reached only through create, the two Tray
 * overrides, and static C callbacks that receive the instance as user data and forward into it.
 * The fields hold the bus connection, the registration ids and the three flags that
 * register_with_watcher combines, plus the fallback icon and the menu that are built on demand.
 */
#pragma once

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <libdbusmenu-glib/server.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/result.h"
#include "core/tray.h"
#include "platform/linux/handles.h"

namespace velmaro::linux_host {

// The notification-area icon: our own StatusNotifierItem on the session bus (a real picture and
// tooltip, the menu over com.canonical.dbusmenu), and GtkStatusIcon whenever no
// StatusNotifierWatcher is on the bus to show it.
class LinuxTray : public Tray {
 public:
  // Supplied by the caller; any of them may be empty, and then the matching click or menu choice
  // does nothing. Each runs later from the main loop, never inside the event that triggered it.
  struct Actions {
    std::function<void()> activate;  // left click, on release
    std::function<void()> show;      // menu: "Show the panel"
    std::function<void()> quit;      // menu: "Quit — stops notifications"
  };

  static Result<std::unique_ptr<LinuxTray>> create(Actions actions);
  ~LinuxTray() override;
  LinuxTray(const LinuxTray&) = delete;
  LinuxTray& operator=(const LinuxTray&) = delete;

  Status set_tooltip(std::string_view text) override;
  Status set_picture(const std::vector<RgbaImage>& sizes) override;

 private:
  // Private, so every instance has tried export and, if needed, the fallback icon before any
  // caller uses it.
  explicit LinuxTray(Actions actions);
  Status export_item();
  void build_menu();
  void show_fallback(bool shown);
  void register_with_watcher();
  void signal(const char* name, GVariant* parameters = nullptr);
  GVariant* pixmaps() const;
  GVariant* property(const char* name) const;

  static void on_method(GDBusConnection* connection, const gchar* sender, const gchar* path, const gchar* interface,
                        const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self);
  static GVariant* on_get_property(GDBusConnection* connection, const gchar* sender, const gchar* path,
                                   const gchar* interface, const gchar* name, GError** error, gpointer self);
  static void on_name_acquired(GDBusConnection* connection, const gchar* name, gpointer self);
  static void on_watcher_appeared(GDBusConnection* connection, const gchar* name, const gchar* owner, gpointer self);
  static void on_watcher_vanished(GDBusConnection* connection, const gchar* name, gpointer self);
  static void on_registered(GObject* source, GAsyncResult* result, gpointer self);
  static void on_menu_item(DbusmenuMenuitem* item, guint timestamp, gpointer self);
  static gboolean on_status_release(GtkStatusIcon* icon, GdkEventButton* event, gpointer self);
  static void on_status_menu(GtkStatusIcon* icon, guint button, guint time, gpointer self);
  void defer(std::function<void()> action);

  Actions actions_;
  // Shown until set_tooltip replaces it.
  std::string tooltip_ = "Velmaro";
  // All entries go to IconPixmap; the fallback icon uses only the last one.
  std::vector<RgbaImage> pictures_;
  GObjectPtr<GDBusConnection> bus_;
  std::string bus_name_;
  // 0 means the object is not exported; create, signal and the destructor test this.
  guint object_id_ = 0;
  guint name_id_ = 0;
  guint watch_id_ = 0;
  // register_with_watcher acts only when this and watcher_present_ are true and registered_ is
  // false.
  bool name_owned_ = false;
  bool watcher_present_ = false;
  bool registered_ = false;
  GObjectPtr<DbusmenuServer> menu_server_;
  GObjectPtr<DbusmenuMenuitem> menu_root_;
  GObjectPtr<GtkStatusIcon> status_icon_;
  // Owned here and destroyed in the destructor; it stays null until the first right-click.
  GtkWidget* status_menu_ = nullptr;
  // Cancelled in the destructor, so a pending watcher reply is dropped.
  GCancellable* cancellable_ = nullptr;
};

}  // namespace velmaro::linux_host
