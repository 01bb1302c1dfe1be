/*
 * Wraps a frameless GTK top-level window around the web view's widget and carries out the host's
 * window commands. Callers work in physical pixels and GTK in logical ones, so sizes and positions
 * are divided by the window's integer scale on the way in and multiplied on the way out. hide()
 * remembers where the window stood, for show() and outer_position(), and a direct move or centring
 * forgets that spot. Presses and motion near the content's edges start resizes and set resize
 * cursors, since the window has no decorations. GTK signals keep state_ and the last size current
 * and report closes and resizes through the events callbacks.
 */
#include "platform/linux/window.h"

#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
// Xlib names its return type Status, as the host names its own result type.
#undef Status
#endif

#include <algorithm>
#include <cmath>

namespace velmaro::linux_host {
namespace {

// Default and minimum sizes are in logical pixels.
constexpr int kDefaultWidth = 380;
constexpr int kDefaultHeight = 820;
constexpr int kMinWidth = 340;
constexpr int kMinHeight = 480;
// How close to an edge, in logical pixels, a press resizes the frameless window instead of
// reaching the page. Narrow, so the page's scrollbar on the right stays usable.
constexpr int kResizeBand = 4;

// Floors instead of truncating, so negative positions on monitors left of or above the origin
// round down too: -3 at scale 2 gives -2, not -1.
int to_logical(std::int64_t physical, int scale) {
  return static_cast<int>(std::floor(static_cast<double>(physical) / scale));
}

// Standard cursor names, one for each edge GDK can resize from.
const char* cursor_name(GdkWindowEdge edge) {
  switch (edge) {
    case GDK_WINDOW_EDGE_NORTH_WEST:
      return "nw-resize";
    case GDK_WINDOW_EDGE_NORTH:
      return "n-resize";
    case GDK_WINDOW_EDGE_NORTH_EAST:
      return "ne-resize";
    case GDK_WINDOW_EDGE_WEST:
      return "w-resize";
    case GDK_WINDOW_EDGE_EAST:
      return "e-resize";
    case GDK_WINDOW_EDGE_SOUTH_WEST:
      return "sw-resize";
    case GDK_WINDOW_EDGE_SOUTH:
      return "s-resize";
    case GDK_WINDOW_EDGE_SOUTH_EAST:
      return "se-resize";
  }
  // Any value outside the eight edges gets the default cursor.
  return "default";
}

// Builds messages such as: The window is not ready to be moved while hidden.
Error not_ready(const char* what) { return fail(std::string("The window is not ready to ") + what + "."); }

}  // namespace

LinuxWindow::LinuxWindow(const std::vector<GObjectPtr<GdkPixbuf>>& icons, Events events)
    : window_(GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL))), events_(std::move(events)) {
  // ref_sink makes this object own the window's reference; the destructor destroys the window and
  // then drops that reference.
  g_object_ref_sink(window_);
  gtk_window_set_title(window_, "Velmaro");
  // Without decorations, resizing goes through the edge band handled on the content.
  gtk_window_set_decorated(window_, FALSE);
  gtk_window_set_resizable(window_, TRUE);
  gtk_window_set_default_size(window_, kDefaultWidth, kDefaultHeight);
  GdkGeometry hints{};
  hints.min_width = kMinWidth;
  hints.min_height = kMinHeight;
  // Only the minimum size is hinted; the null widget argument makes the hints apply to the window
  // itself.
  gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
  GList* list = nullptr;
  // The list borrows the pixbufs that icons holds; g_list_free frees only its nodes.
  for (const auto& icon : icons) list = g_list_append(list, icon.get());
  gtk_window_set_icon_list(window_, list);
  g_list_free(list);

  // All three handlers take this as user data, so the destructor disconnects them.
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(on_state), this);
}

LinuxWindow::~LinuxWindow() {
  g_signal_handlers_disconnect_by_data(window_, this);
  // Content signals are disconnected too, when content was ever set.
  if (content_ != nullptr) g_signal_handlers_disconnect_by_data(content_, this);
  gtk_widget_destroy(GTK_WIDGET(window_));
  g_object_unref(window_);
}

// The content fills the window, so the edge band is detected from its events; the press and motion
// masks make sure the widget receives them.
void LinuxWindow::set_content(GtkWidget* content) {
  content_ = content;
  gtk_container_add(GTK_CONTAINER(window_), content);
  gtk_widget_add_events(content, GDK_BUTTON_PRESS_MASK | GDK_POINTER_MOTION_MASK);
  g_signal_connect(content, "button-press-event", G_CALLBACK(on_content_press), this);
  g_signal_connect(content, "motion-notify-event", G_CALLBACK(on_content_motion), this);
  gtk_widget_show(content);
}

// Never below 1, so the divisions elsewhere are never by zero.
int LinuxWindow::scale() const { return std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window_))); }

// On X11 the X server's current timestamp goes with presenting and drag requests; other backends
// get GDK_CURRENT_TIME.
guint32 LinuxWindow::server_time() const {
#ifdef GDK_WINDOWING_X11
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window_));
  if (gdk_window != nullptr && GDK_IS_X11_WINDOW(gdk_window)) return gdk_x11_get_server_time(gdk_window);
#endif
  return GDK_CURRENT_TIME;
}

Status LinuxWindow::show() {
  // The remembered spot is used only while the window is still hidden, and is forgotten either
  // way.
  if (hidden_at_ && !gtk_widget_get_visible(GTK_WIDGET(window_))) {
    gtk_window_move(window_, hidden_at_->first, hidden_at_->second);
  }
  hidden_at_.reset();
  gtk_widget_show(GTK_WIDGET(window_));
  return {};
}

Status LinuxWindow::hide() {
  // Only a visible window's position is saved, so hiding an already hidden window keeps the first
  // saved spot.
  if (gtk_widget_get_visible(GTK_WIDGET(window_))) {
    int x = 0;
    int y = 0;
    gtk_window_get_position(window_, &x, &y);
    hidden_at_ = {x, y};
  }
  gtk_widget_hide(GTK_WIDGET(window_));
  return {};
}

Status LinuxWindow::minimise() {
  gtk_window_iconify(window_);
  return {};
}

Status LinuxWindow::unminimise() {
  gtk_window_deiconify(window_);
  return {};
}

Status LinuxWindow::focus() {
  if (!gtk_widget_get_visible(GTK_WIDGET(window_))) return not_ready("take the keyboard focus while hidden");
  gtk_window_present_with_time(window_, server_time());
  return {};
}

Status LinuxWindow::maximise() {
  gtk_window_maximize(window_);
  return {};
}

Status LinuxWindow::unmaximise() {
  gtk_window_unmaximize(window_);
  return {};
}

Status LinuxWindow::set_always_on_top(bool on) {
  gtk_window_set_keep_above(window_, on ? TRUE : FALSE);
  on_top_ = on;
  return {};
}

Status LinuxWindow::set_client_size(WindowSize size) {
  const int s = scale();
  // GTK refuses a zero size; one pixel lets the minimum size decide, as a zero would.
  const int width = std::max(1, static_cast<int>(std::ceil(static_cast<double>(size.width) / s)));
  const int height = std::max(1, static_cast<int>(std::ceil(static_cast<double>(size.height) / s)));
  gtk_window_resize(window_, width, height);
  return {};
}

Status LinuxWindow::move_outer(WindowPosition position) {
  const int s = scale();
  // The saved spot is cleared so a later show() does not move the window back to it.
  hidden_at_.reset();
  gtk_window_move(window_, to_logical(position.x, s), to_logical(position.y, s));
  return {};
}

// The monitor showing the window once it is mapped; before that the primary monitor, else the
// first, else null.
GdkMonitor* LinuxWindow::monitor_for_window() const {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window_));
  if (gdk_window != nullptr && gtk_widget_get_mapped(GTK_WIDGET(window_))) {
    return gdk_display_get_monitor_at_window(display, gdk_window);
  }
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  if (primary != nullptr) return primary;
  return gdk_display_get_n_monitors(display) > 0 ? gdk_display_get_monitor(display, 0) : nullptr;
}

Status LinuxWindow::centre() {
  GdkMonitor* monitor = monitor_for_window();
  if (monitor == nullptr) return fail("There is no monitor to centre the window on.");
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  int width = 0;
  int height = 0;
  gtk_window_get_size(window_, &width, &height);
  // A size reported below the minimum is raised to the minimum before centring.
  width = std::max(width, kMinWidth);
  height = std::max(height, kMinHeight);
  hidden_at_.reset();
  // Centres in the work area: a 380-wide window in a work area starting at 0 and 1920 wide goes to
  // x 770.
  gtk_window_move(window_, area.x + (area.width - width) / 2, area.y + (area.height - height) / 2);
  return {};
}

Status LinuxWindow::begin_move_drag() {
  if (!gtk_widget_get_visible(GTK_WIDGET(window_))) return not_ready("be moved while hidden");
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(window_)));
  GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
  if (pointer == nullptr) return fail("There is no pointer to move the window with.");
  int x = 0;
  int y = 0;
  // The pointer's screen position becomes the start of a drag with button 1.
  gdk_device_get_position(pointer, nullptr, &x, &y);
  gtk_window_begin_move_drag(window_, 1, x, y, server_time());
  return {};
}

Result<bool> LinuxWindow::is_visible() { return gtk_widget_get_visible(GTK_WIDGET(window_)) != FALSE; }

Result<bool> LinuxWindow::is_focused() {
  // GTK's own answer is taken when it says active.
  if (gtk_window_is_active(window_) != FALSE) return true;
#ifdef GDK_WINDOWING_X11
  // A system-wide key grab sends the focused window a FocusOut of its own before the key press
  // arrives, so GTK already calls the window inactive when the summon hotkey asks. The X server's
  // input focus does not move for a grab: it is the answer.
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window_));
  // Without a realised X11 window, or while hidden, the answer is no.
  if (gdk_window == nullptr || !GDK_IS_X11_WINDOW(gdk_window) || !gtk_widget_get_visible(GTK_WIDGET(window_))) {
    return false;
  }
  Display* display = GDK_WINDOW_XDISPLAY(gdk_window);
  const Window ours = GDK_WINDOW_XID(gdk_window);
  Window focus = None;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  // None or PointerRoot means no window holds the focus directly.
  if (focus == None || focus == PointerRoot) return false;
  // The focus is ours when it is our window, inside it, or the frame a window manager put around it.
  const auto ancestors_reach = [display](Window from, Window target) {
    Window node = from;
    // Climbs parents at most 16 levels and stops, without a match, at a window whose parent is the
    // root.
    for (int depth = 0; depth < 16 && node != None; ++depth) {
      if (node == target) return true;
      Window root = None;
      Window parent = None;
      Window* children = nullptr;
      unsigned count = 0;
      if (XQueryTree(display, node, &root, &parent, &children, &count) == 0) return false;
      // XQueryTree allocates the children list; only the parent is needed, so it is freed at once.
      if (children != nullptr) XFree(children);
      if (parent == root) return false;
      node = parent;
    }
    return false;
  };
  // Yes when the focus is inside our window, or when our window is inside the focused one, such as
  // a window manager's frame.
  return ancestors_reach(focus, ours) || ancestors_reach(ours, focus);
#else
  return false;
#endif
}

// Read from the state the last window-state event stored.
Result<bool> LinuxWindow::is_minimised() { return (state_ & GDK_WINDOW_STATE_ICONIFIED) != 0; }

Result<bool> LinuxWindow::is_maximised() { return gtk_window_is_maximized(window_) != FALSE; }

// What was last asked for: without a window manager nobody reports the state back.
Result<bool> LinuxWindow::is_always_on_top() { return on_top_; }

Result<WindowPosition> LinuxWindow::outer_position() {
  int x = 0;
  int y = 0;
  // While hidden, the position saved by hide() is reported.
  if (hidden_at_ && !gtk_widget_get_visible(GTK_WIDGET(window_))) {
    x = hidden_at_->first;
    y = hidden_at_->second;
  } else {
    gtk_window_get_position(window_, &x, &y);
  }
  const int s = scale();
  // Logical to physical: 100 at scale 2 reports 200.
  return WindowPosition{x * s, y * s};
}

Result<WindowSize> LinuxWindow::client_size() {
  int width = 0;
  int height = 0;
  gtk_window_get_size(window_, &width, &height);
  // A window with no size yet gives an error, not zero.
  if (width <= 0 || height <= 0) return fail("The window has no size yet.");
  const auto s = static_cast<std::uint32_t>(scale());
  return WindowSize{static_cast<std::uint32_t>(width) * s, static_cast<std::uint32_t>(height) * s};
}

Result<std::optional<std::string>> LinuxWindow::current_monitor_name() {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window_));
  // A missing window, monitor or model name gives an empty answer, not an error.
  if (gdk_window == nullptr) return std::optional<std::string>{};
  GdkMonitor* monitor = gdk_display_get_monitor_at_window(gtk_widget_get_display(GTK_WIDGET(window_)), gdk_window);
  if (monitor == nullptr) return std::optional<std::string>{};
  const char* model = gdk_monitor_get_model(monitor);
  if (model == nullptr || *model == '\0') return std::optional<std::string>{};
  return std::optional<std::string>{model};
}

Result<std::vector<ScreenRect>> LinuxWindow::monitors() {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  std::vector<ScreenRect> rects;
  const int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    GdkRectangle geometry{};
    gdk_monitor_get_geometry(monitor, &geometry);
    // Each monitor is scaled by its own factor in 64-bit arithmetic, so every rectangle is in
    // physical pixels.
    const std::int64_t s = std::max(1, gdk_monitor_get_scale_factor(monitor));
    rects.push_back({geometry.x * s, geometry.y * s, geometry.width * s, geometry.height * s});
  }
  return rects;
}

// Only whole-number scales come from GTK here.
Result<double> LinuxWindow::scale_factor() { return static_cast<double>(scale()); }

gboolean LinuxWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  auto* window = static_cast<LinuxWindow*>(self);
  if (window->events_.close_requested) window->events_.close_requested();
  // TRUE stops GTK from destroying the window; whether it closes is left to close_requested.
  return TRUE;
}

gboolean LinuxWindow::on_configure(GtkWidget*, GdkEventConfigure* event, gpointer self) {
  auto* window = static_cast<LinuxWindow*>(self);
  // Configure events arrive for moves too; resized fires only when the size changed.
  if (event->width != window->last_width_ || event->height != window->last_height_) {
    window->last_width_ = event->width;
    window->last_height_ = event->height;
    if (window->events_.resized) window->events_.resized();
  }
  // FALSE lets GTK continue its own handling.
  return FALSE;
}

gboolean LinuxWindow::on_state(GtkWidget*, GdkEventWindowState* event, gpointer self) {
  auto* window = static_cast<LinuxWindow*>(self);
  window->state_ = event->new_window_state;
  // A change in maximised state is reported as a resize as well.
  if ((event->changed_mask & GDK_WINDOW_STATE_MAXIMIZED) != 0 && window->events_.resized) window->events_.resized();
  return FALSE;
}

std::optional<GdkWindowEdge> LinuxWindow::edge_at(double x_root, double y_root) const {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window_));
  // No resize band while maximised or before the window is realised.
  if (gdk_window == nullptr || gtk_window_is_maximized(window_) != FALSE) return std::nullopt;
  GdkRectangle frame{};
  // Frame extents are in root coordinates, as are the event positions compared with them.
  gdk_window_get_frame_extents(gdk_window, &frame);
  // With the frame at x 100 and 380 wide, the left band is x below 104 and the right band x from
  // 476 on.
  const bool left = x_root < frame.x + kResizeBand;
  const bool right = x_root >= frame.x + frame.width - kResizeBand;
  const bool top = y_root < frame.y + kResizeBand;
  const bool bottom = y_root >= frame.y + frame.height - kResizeBand;
  // Corners are tested before sides, so a point in two bands resizes diagonally.
  if (top && left) return GDK_WINDOW_EDGE_NORTH_WEST;
  if (top && right) return GDK_WINDOW_EDGE_NORTH_EAST;
  if (bottom && left) return GDK_WINDOW_EDGE_SOUTH_WEST;
  if (bottom && right) return GDK_WINDOW_EDGE_SOUTH_EAST;
  if (top) return GDK_WINDOW_EDGE_NORTH;
  if (bottom) return GDK_WINDOW_EDGE_SOUTH;
  if (left) return GDK_WINDOW_EDGE_WEST;
  if (right) return GDK_WINDOW_EDGE_EAST;
  return std::nullopt;
}

gboolean LinuxWindow::on_content_press(GtkWidget*, GdkEventButton* event, gpointer self) {
  auto* window = static_cast<LinuxWindow*>(self);
  // Only a single press of the first button; double-clicks and other buttons go to the page.
  if (event->button != 1 || event->type != GDK_BUTTON_PRESS) return FALSE;
  const auto edge = window->edge_at(event->x_root, event->y_root);
  if (!edge) return FALSE;
  gtk_window_begin_resize_drag(window->window_, *edge, static_cast<gint>(event->button),
                               static_cast<gint>(event->x_root), static_cast<gint>(event->y_root), event->time);
  // TRUE keeps the press from reaching the page.
  return TRUE;
}

gboolean LinuxWindow::on_content_motion(GtkWidget* widget, GdkEventMotion* event, gpointer self) {
  auto* window = static_cast<LinuxWindow*>(self);
  GdkWindow* target = gtk_widget_get_window(widget);
  if (target == nullptr) return FALSE;
  const auto edge = window->edge_at(event->x_root, event->y_root);
  if (edge) {
    // The cursor is replaced only when the edge changes, not on every motion event.
    if (!window->edge_cursor_set_ || window->cursor_edge_ != *edge) {
      auto cursor = adopt(gdk_cursor_new_from_name(gdk_window_get_display(target), cursor_name(*edge)));
      gdk_window_set_cursor(target, cursor.get());
      window->cursor_edge_ = *edge;
      window->edge_cursor_set_ = true;
    }
    // TRUE keeps movement inside the band from reaching the page.
    return TRUE;
  }
  if (window->edge_cursor_set_) {
    // On leaving the band, the cursor set here is cleared once.
    gdk_window_set_cursor(target, nullptr);
    window->edge_cursor_set_ = false;
  }
  return FALSE;
}

}  // namespace velmaro::linux_host
