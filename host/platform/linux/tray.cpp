/*
 * Publishes the notification-area icon as a StatusNotifierItem object on the session bus, with its
 * menu served over dbusmenu, and falls back to a GtkStatusIcon when export fails, when no watcher
 * is on the bus, or when registering with the watcher fails. create exports the object; owning a
 * per-process bus name and seeing the watcher each set a flag and call register_with_watcher,
 * which registers only once both have happened, and a successful reply hides the fallback.
 * Property reads are answered live from tooltip_ and pictures_, and the setters emit NewToolTip or
 * NewIcon so hosts read them again. Clicks and menu choices never run an action directly; defer
 * queues it on the main loop.
 */
#include "platform/linux/tray.h"

#include <unistd.h>

#include "core/log.h"
#include "platform/linux/icon.h"

namespace velmaro::linux_host {
namespace {

constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kMenuPath = "/MenuBar";
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kActionKey = "velmaro-action";

constexpr const char* kItemXml = R"XML(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)XML";

// Parsed once, on the first call, and kept for the life of the process; a parse failure is cached
// as nullptr too, and export_item reports it.
GDBusNodeInfo* item_info() {
  static GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kItemXml, nullptr);
  return info;
}

// A floating, empty a(iiay) array for each pixmap property that has nothing to show.
GVariant* no_pixmaps() { return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0); }

}  // namespace

// The cancellable is cancelled in the destructor, so a watcher call still under way cannot deliver
// its reply into a destroyed tray.
LinuxTray::LinuxTray(Actions actions) : actions_(std::move(actions)), cancellable_(g_cancellable_new()) {}

// If bus export fails, the fallback icon is shown at once. Even when export succeeds, the fallback
// can still appear later through the watcher callbacks.
Result<std::unique_ptr<LinuxTray>> LinuxTray::create(Actions actions) {
  std::unique_ptr<LinuxTray> tray(new LinuxTray(std::move(actions)));
  if (const Status exported = tray->export_item(); !exported) {
    log_failure("offering the tray icon on the session bus", exported.error().sentence);
    tray->show_fallback(true);
  }
  // object_id_ is nonzero only after the object registered, so this fails only when both the bus
  // route and the status icon are missing.
  if (tray->object_id_ == 0 && !tray->status_icon_) return fail("The tray icon could not be created.");
  return tray;
}

LinuxTray::~LinuxTray() {
  // Cancelled first, so a pending on_registered sees G_IO_ERROR_CANCELLED and returns without
  // touching this object.
  g_cancellable_cancel(cancellable_);
  g_object_unref(cancellable_);
  // Each id stays 0 when its step never ran, so only what was actually set up is undone.
  if (watch_id_ != 0) g_bus_unwatch_name(watch_id_);
  if (name_id_ != 0) g_bus_unown_name(name_id_);
  if (object_id_ != 0) g_dbus_connection_unregister_object(bus_.get(), object_id_);
  if (status_icon_) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_status_icon_set_visible(status_icon_.get(), FALSE);
    G_GNUC_END_IGNORE_DEPRECATIONS
    g_signal_handlers_disconnect_by_data(status_icon_.get(), this);
  }
  // status_menu_ is built only on the first right-click of the fallback icon, so it may never
  // exist.
  if (status_menu_ != nullptr) gtk_widget_destroy(status_menu_);
}

// The object is registered before the bus name is requested, so the path already answers by the
// time a watcher learns the name. Each failure returns before the later steps run, leaving bus_
// null or object_id_ 0 for create and signal to test.
Status LinuxTray::export_item() {
  GErrorSlot error;
  bus_ = adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
  if (!bus_) return fail("There is no session bus (" + error.message() + ").");
  GDBusNodeInfo* info = item_info();
  if (info == nullptr) return fail("The tray item's interface description is broken.");
  // The setter is nullptr, since every property in kItemXml is read-only.
  static const GDBusInterfaceVTable vtable{on_method, on_get_property, nullptr, {}};
  GErrorSlot register_error;
  // interfaces[0] is the single interface declared in kItemXml; this is passed as user data to
  // on_method and on_get_property.
  object_id_ = g_dbus_connection_register_object(bus_.get(), kItemPath, info->interfaces[0], &vtable, this, nullptr,
                                                 register_error.out());
  if (object_id_ == 0) return fail("The tray item could not be exported (" + register_error.message() + ").");
  build_menu();
  // The name embeds the process id, so process 4242 owns org.kde.StatusNotifierItem-4242-1 and two
  // running processes do not clash. register_with_watcher sends this same string.
  bus_name_ = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1";
  name_id_ = g_bus_own_name_on_connection(bus_.get(), bus_name_.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE, on_name_acquired,
                                          nullptr, this, nullptr);
  // One of the two handlers runs first: on_watcher_appeared if the watcher has an owner,
  // on_watcher_vanished if it has none, which shows the fallback.
  watch_id_ = g_bus_watch_name_on_connection(bus_.get(), kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                             on_watcher_appeared, on_watcher_vanished, this, nullptr);
  return {};
}

// Each item stores its action word under kActionKey, and on_menu_item reads it back to choose the
// callback. The stored pointer refers to a string literal, so no free function is given.
void LinuxTray::build_menu() {
  menu_server_ = adopt(dbusmenu_server_new(kMenuPath));
  menu_root_ = adopt(dbusmenu_menuitem_new());
  const std::pair<const char*, const char*> items[] = {{"show", "Show the panel"},
                                                       {"quit", "Quit \u2014 stops notifications"}};
  for (const auto& [action, label] : items) {
    DbusmenuMenuitem* item = dbusmenu_menuitem_new();
    dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_LABEL, label);
    dbusmenu_menuitem_property_set_bool(item, DBUSMENU_MENUITEM_PROP_ENABLED, TRUE);
    g_object_set_data(G_OBJECT(item), kActionKey, const_cast<char*>(action));
    g_signal_connect(item, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED, G_CALLBACK(on_menu_item), this);
    dbusmenu_menuitem_child_append(menu_root_.get(), item);
    // The root now holds the item, so the reference from dbusmenu_menuitem_new is dropped.
    g_object_unref(item);
  }
  dbusmenu_server_set_root(menu_server_.get(), menu_root_.get());
}

void LinuxTray::defer(std::function<void()> action) {
  // Menu and click handlers answer their D-Bus call first; quitting inside one would lose the reply.
  auto* pending = new std::function<void()>(std::move(action));
  // The heap copy runs once (G_SOURCE_REMOVE), and the destroy notify deletes it, also when the
  // source is removed before it runs.
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      pending, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void LinuxTray::on_menu_item(DbusmenuMenuitem* item, guint, gpointer self) {
  auto* tray = static_cast<LinuxTray*>(self);
  // Actions are chosen by the stored word, not by the label, and an empty Actions member is
  // skipped.
  const std::string action = text_of(static_cast<const char*>(g_object_get_data(G_OBJECT(item), kActionKey)));
  if (action == "show" && tray->actions_.show) tray->defer(tray->actions_.show);
  if (action == "quit" && tray->actions_.quit) tray->defer(tray->actions_.quit);
}

void LinuxTray::signal(const char* name, GVariant* parameters) {
  // Signals go out only while the object is exported. Otherwise a floating parameters value is
  // sunk and released so it is not leaked. Callers in this file pass no parameters.
  if (!bus_ || object_id_ == 0) {
    if (parameters != nullptr) g_variant_unref(g_variant_ref_sink(parameters));
    return;
  }
  g_dbus_connection_emit_signal(bus_.get(), nullptr, kItemPath, kItemInterface, name, parameters, nullptr);
}

GVariant* LinuxTray::pixmaps() const {
  // Builds IconPixmap with one (width, height, bytes) entry for each size in pictures_.
  if (pictures_.empty()) return no_pixmaps();
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
  for (const RgbaImage& picture : pictures_) {
    // StatusNotifierItem pixmaps are ARGB32 in network byte order.
    std::vector<std::uint8_t> argb(picture.pixels.size());
    // Each RGBA pixel is rotated to ARGB: the bytes R=10, G=20, B=30, A=255 become 255, 10, 20,
    // 30. If the size is not a multiple of 4, the trailing bytes stay zero.
    for (std::size_t i = 0; i + 3 < picture.pixels.size(); i += 4) {
      argb[i] = picture.pixels[i + 3];
      argb[i + 1] = picture.pixels[i];
      argb[i + 2] = picture.pixels[i + 1];
      argb[i + 3] = picture.pixels[i + 2];
    }
    // The fixed-array variant copies the bytes, so argb may be freed at the end of this iteration.
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
    g_variant_builder_add(&builder, "(ii@ay)", static_cast<gint32>(picture.width), static_cast<gint32>(picture.height),
                          bytes);
  }
  return g_variant_builder_end(&builder);
}

// Builds a fresh value on each read. Declared names that are not matched here (IconName,
// IconThemePath, OverlayIconName, AttentionIconName, AttentionMovieName) get an empty string,
// which fits their declared type s.
GVariant* LinuxTray::property(const char* name) const {
  const std::string_view which(name);
  if (which == "Category") return g_variant_new_string("Communications");
  if (which == "Id") return g_variant_new_string("com.velmaro.desk");
  if (which == "Title") return g_variant_new_string("Velmaro");
  if (which == "Status") return g_variant_new_string("Active");
  if (which == "WindowId") return g_variant_new_int32(0);
  if (which == "IconPixmap") return pixmaps();
  if (which == "OverlayIconPixmap" || which == "AttentionIconPixmap") return no_pixmaps();
  // Only the tooltip title carries tooltip_; the icon name, the pixmaps and the description are
  // empty.
  if (which == "ToolTip") return g_variant_new("(s@a(iiay)ss)", "", no_pixmaps(), tooltip_.c_str(), "");
  if (which == "ItemIsMenu") return g_variant_new_boolean(FALSE);
  // Points hosts at the dbusmenu server that build_menu created on this path.
  if (which == "Menu") return g_variant_new_object_path(kMenuPath);
  return g_variant_new_string("");
}

GVariant* LinuxTray::on_get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                                     GError**, gpointer self) {
  return static_cast<LinuxTray*>(self)->property(name);
}

void LinuxTray::on_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant*,
                          GDBusMethodInvocation* invocation, gpointer self) {
  auto* tray = static_cast<LinuxTray*>(self);
  // Every call gets an empty reply. ContextMenu, SecondaryActivate and Scroll do nothing else, and
  // Activate only queues its action, so the reply always goes out before that action runs.
  if (std::string_view(method) == "Activate" && tray->actions_.activate) tray->defer(tray->actions_.activate);
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

void LinuxTray::on_name_acquired(GDBusConnection*, const gchar*, gpointer self) {
  auto* tray = static_cast<LinuxTray*>(self);
  // This handler and on_watcher_appeared can arrive in either order, so each sets its own flag and
  // then tries to register.
  tray->name_owned_ = true;
  tray->register_with_watcher();
}

void LinuxTray::on_watcher_appeared(GDBusConnection*, const gchar*, const gchar*, gpointer self) {
  auto* tray = static_cast<LinuxTray*>(self);
  tray->watcher_present_ = true;
  tray->register_with_watcher();
}

void LinuxTray::on_watcher_vanished(GDBusConnection*, const gchar*, gpointer self) {
  auto* tray = static_cast<LinuxTray*>(self);
  tray->watcher_present_ = false;
  // Clearing registered_ lets a new watcher trigger a fresh registration. The fallback icon stands
  // in until then.
  tray->registered_ = false;
  tray->show_fallback(true);
}

void LinuxTray::register_with_watcher() {
  // Registers only when the name is owned and the watcher is present, and only once. The call is
  // asynchronous under cancellable_, and its reply goes to on_registered.
  if (!name_owned_ || !watcher_present_ || registered_) return;
  g_dbus_connection_call(bus_.get(), kWatcherName, "/StatusNotifierWatcher", kWatcherName, "RegisterStatusNotifierItem",
                         g_variant_new("(s)", bus_name_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, cancellable_,
                         on_registered, this);
}

void LinuxTray::on_registered(GObject* source, GAsyncResult* result, gpointer self) {
  GErrorSlot error;
  VariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, error.out()));
  // Returns before self is used, because cancellation comes only from the destructor.
  if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
  auto* tray = static_cast<LinuxTray*>(self);
  // On a failed registration the object stays exported, but the GtkStatusIcon is shown instead.
  if (!reply) {
    log_failure("registering the tray icon with the panel", error.message());
    tray->show_fallback(true);
    return;
  }
  tray->registered_ = true;
  tray->show_fallback(false);
}

// The status icon is created on the first show and afterwards only hidden, until the destructor.
// Each show refreshes the tooltip and the picture from the current state, since the setters may
// have run while it was hidden. The largest entry is assumed to be last.
void LinuxTray::show_fallback(bool shown) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  if (!shown) {
    if (status_icon_) gtk_status_icon_set_visible(status_icon_.get(), FALSE);
    return;
  }
  if (!status_icon_) {
    status_icon_ = adopt(gtk_status_icon_new());
    gtk_status_icon_set_title(status_icon_.get(), "Velmaro");
    gtk_status_icon_set_name(status_icon_.get(), "com.velmaro.desk");
    g_signal_connect(status_icon_.get(), "button-release-event", G_CALLBACK(on_status_release), this);
    g_signal_connect(status_icon_.get(), "popup-menu", G_CALLBACK(on_status_menu), this);
  }
  gtk_status_icon_set_tooltip_text(status_icon_.get(), tooltip_.c_str());
  if (!pictures_.empty()) {
    auto pixbuf = pixbuf_of(pictures_.back());
    gtk_status_icon_set_from_pixbuf(status_icon_.get(), pixbuf.get());
  }
  gtk_status_icon_set_visible(status_icon_.get(), TRUE);
  G_GNUC_END_IGNORE_DEPRECATIONS
}

gboolean LinuxTray::on_status_release(GtkStatusIcon*, GdkEventButton* event, gpointer self) {
  auto* tray = static_cast<LinuxTray*>(self);
  // Only button 1 activates; returning FALSE for other buttons leaves them to GTK.
  if (event->button != 1) return FALSE;
  if (tray->actions_.activate) tray->defer(tray->actions_.activate);
  return TRUE;
}

void LinuxTray::on_status_menu(GtkStatusIcon* icon, guint button, guint time, gpointer self) {
  auto* tray = static_cast<LinuxTray*>(self);
  // Built on the first right-click and reused afterwards. Each item stores a pointer to the
  // matching Actions member of this tray, and emptiness is checked only when the item is chosen.
  if (tray->status_menu_ == nullptr) {
    tray->status_menu_ = gtk_menu_new();
    const std::pair<const char*, std::function<void()>*> items[] = {
        {"Show the panel", &tray->actions_.show}, {"Quit \u2014 stops notifications", &tray->actions_.quit}};
    for (const auto& [label, action] : items) {
      GtkWidget* item = gtk_menu_item_new_with_label(label);
      g_object_set_data(G_OBJECT(item), kActionKey, action);
      // The unary plus turns the captureless lambda into a plain function pointer for G_CALLBACK.
      g_signal_connect(item, "activate", G_CALLBACK(+[](GtkMenuItem* menu_item, gpointer data) {
                         auto* owner = static_cast<LinuxTray*>(data);
                         auto* chosen =
                             static_cast<std::function<void()>*>(g_object_get_data(G_OBJECT(menu_item), kActionKey));
                         if (chosen != nullptr && *chosen) owner->defer(*chosen);
                       }),
                       tray);
      gtk_menu_shell_append(GTK_MENU_SHELL(tray->status_menu_), item);
    }
    gtk_widget_show_all(tray->status_menu_);
  }
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_menu_popup(GTK_MENU(tray->status_menu_), nullptr, nullptr, gtk_status_icon_position_menu, icon, button, time);
  G_GNUC_END_IGNORE_DEPRECATIONS
}

Status LinuxTray::set_tooltip(std::string_view text) {
  tooltip_ = std::string(text);
  // Sent even when the text is unchanged; hosts then read ToolTip again through property.
  signal("NewToolTip");
  if (status_icon_) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_status_icon_set_tooltip_text(status_icon_.get(), tooltip_.c_str());
    G_GNUC_END_IGNORE_DEPRECATIONS
  }
  return {};
}

Status LinuxTray::set_picture(const std::vector<RgbaImage>& sizes) {
  // An empty list is rejected and leaves the old pictures in place. The bus icon changes before
  // the status icon does, so a pixbuf failure still leaves pictures_ and the bus side updated.
  if (sizes.empty()) return fail("There is no picture to show.");
  pictures_ = sizes;
  signal("NewIcon");
  if (status_icon_) {
    auto pixbuf = pixbuf_of(pictures_.back());
    if (!pixbuf) return fail("The picture could not be made for the status icon.");
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_status_icon_set_from_pixbuf(status_icon_.get(), pixbuf.get());
    G_GNUC_END_IGNORE_DEPRECATIONS
  }
  return {};
}

}  // namespace velmaro::linux_host
