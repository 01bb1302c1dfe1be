#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>

#include "core/window.h"
#include "platform/linux/handles.h"

namespace velmaro::linux_host {

// The one frameless GTK window. Sizes and positions cross the MainWindow seam in physical pixels;
// GTK 3 works in logical ones, so every value is scaled by the window's scale factor on the way.
class LinuxWindow : public MainWindow {
 public:
  struct Events {
    std::function<void()> close_requested;
    std::function<void()> resized;
  };

  // Created hidden, centred, 380 x 820 logical pixels, at least 340 x 480.
  LinuxWindow(const std::vector<GObjectPtr<GdkPixbuf>>& icons, Events events);
  ~LinuxWindow() override;
  LinuxWindow(const LinuxWindow&) = delete;
  LinuxWindow& operator=(const LinuxWindow&) = delete;

  GtkWindow* gtk() const { return window_; }
  // The web view filling the window; its pointer events near the edges resize the window.
  void set_content(GtkWidget* content);

  Status show() override;
  Status hide() override;
  Status minimise() override;
  Status unminimise() override;
  Status focus() override;
  Status maximise() override;
  Status unmaximise() override;
  Status set_always_on_top(bool on) override;
  Status set_client_size(WindowSize size) override;
  Status move_outer(WindowPosition position) override;
  Status centre() override;
  Status begin_move_drag() override;

  Result<bool> is_visible() override;
  Result<bool> is_focused() override;
  Result<bool> is_minimised() override;
  Result<bool> is_maximised() override;
  Result<bool> is_always_on_top() override;
  Result<WindowPosition> outer_position() override;
  Result<WindowSize> client_size() override;
  Result<std::optional<std::string>> current_monitor_name() override;
  Result<std::vector<ScreenRect>> monitors() override;
  Result<double> scale_factor() override;

  // The X server's time now: window managers refuse focus requests stamped with no time.
  guint32 server_time() const;

 private:
  static gboolean on_delete(GtkWidget* widget, GdkEvent* event, gpointer self);
  static gboolean on_configure(GtkWidget* widget, GdkEventConfigure* event, gpointer self);
  static gboolean on_state(GtkWidget* widget, GdkEventWindowState* event, gpointer self);
  static gboolean on_content_press(GtkWidget* widget, GdkEventButton* event, gpointer self);
  static gboolean on_content_motion(GtkWidget* widget, GdkEventMotion* event, gpointer self);
  std::optional<GdkWindowEdge> edge_at(double x_root, double y_root) const;
  GdkMonitor* monitor_for_window() const;
  int scale() const;

  GtkWindow* window_;
  GtkWidget* content_ = nullptr;
  Events events_;
  GdkWindowState state_ = static_cast<GdkWindowState>(0);
  bool on_top_ = false;
  int last_width_ = -1;
  int last_height_ = -1;
  // Where the window was when it was last hidden, so showing it again puts it back there.
  std::optional<std::pair<int, int>> hidden_at_;
  GdkWindowEdge cursor_edge_ = GDK_WINDOW_EDGE_NORTH_WEST;
  bool edge_cursor_set_ = false;
};

}  // namespace velmaro::linux_host
